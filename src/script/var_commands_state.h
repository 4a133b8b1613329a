// State of the variable and arithmetic commands.
#pragma once

#include <cstdint>

struct VarCommandState {
  // RandomState: 1 at process start; seed_random sets it, nothing resets it.
  uint32_t random_state = 1;
};
