// The variables, ArrayBase, the expression stacks and the expansion buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kArrayBaseEntries = 1024;
constexpr int kExprStackSize = 1024;  // entry 0 is never pushed to
constexpr size_t kMessageBufferSize = 32768;
constexpr size_t kWorkBufferSize = 4096;

// String variable k starts at variable 7000 + 64k until a script moves it.
constexpr std::array<int32_t, kArrayBaseEntries> DefaultArrayBase() {
  std::array<int32_t, kArrayBaseEntries> a{};
  for (int k = 0; k < kArrayBaseEntries; ++k) a[k] = 7000 + 64 * k;
  return a;
}

struct VarState {
  std::vector<int32_t> table;                                              // VarTable
  int32_t saved_count = 0;                                                 // SavedVarCount (setting 4)
  int32_t extra_count = 0;                                                 // ExtraVarCount (setting 5)
  std::array<int32_t, kArrayBaseEntries> array_base = DefaultArrayBase();  // ArrayBase

  // ValueStack and RefStack: reset by every evaluation, so they carry nothing.
  int32_t value_stack[kExprStackSize] = {};
  int32_t ref_stack[kExprStackSize] = {};

  char message_buffer[kMessageBufferSize] = {};  // MessageBuffer
  char work_buffer[kWorkBufferSize] = {};        // WorkBuffer
  char work_buffer2[kWorkBufferSize] = {};       // WorkBuffer2
  char work_buffer3[kWorkBufferSize] = {};       // WorkBuffer3
};
