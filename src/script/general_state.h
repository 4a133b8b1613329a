// State of the general commands (waits, the clock, click-on-press).
#pragma once

struct GeneralState {};
