// The variables, the expression stacks and the expansion buffers.
#pragma once

#include <cstdint>
#include <vector>

struct VarState {
  std::vector<int32_t> table;  // VarTable
  int32_t saved_count = 0;     // SavedVarCount (setting 4)
  int32_t extra_count = 0;     // ExtraVarCount (setting 5)
};
