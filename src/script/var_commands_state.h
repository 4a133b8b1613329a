// State of the variable and arithmetic commands.
#pragma once

#include <cstdint>

struct VarCommandState {
  // RandomState: 1 at process start; seed_random sets it, nothing resets it.
  uint32_t random_state = 1;
  int32_t array_base[1024] = {};  // ArrayBase (until the variables own it)
};
