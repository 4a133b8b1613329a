// The script random generator.
#pragma once

#include <cstdint>

#include "script/var_commands_state.h"

// Advances RandomState and returns the draw, 0-32767.
int32_t DrawRandom(VarCommandState& s);
