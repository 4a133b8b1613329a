// Event requests and input state.
#pragma once

struct EventState {};
