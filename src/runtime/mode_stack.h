// The stack of run modes that tells the engine step what to do on each tick.
#pragma once

#include <cstdint>

constexpr int kModeStackSize = 16;

struct ModeStack {
  int32_t entry[kModeStackSize] = {};
  int32_t top = 0;       // index of the top entry
  int32_t run_mode = 0;  // RunMode: copy of the top entry
};

struct Engine;

// Each returns false after an overflow or underflow, which has already shown
// its box and stopped the program.
[[nodiscard]] bool PushMode(Engine& e, int32_t mode);
[[nodiscard]] bool PushModeKeep(Engine& e, int32_t mode);
[[nodiscard]] bool PopMode(Engine& e);
[[nodiscard]] bool PopModes(Engine& e, int32_t n);
void ResetModes(Engine& e);
int32_t RunMode(const Engine& e);
