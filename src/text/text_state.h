// State of the text subsystem.
#pragma once

#include <cstdint>

struct TextState {};
