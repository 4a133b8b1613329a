// The stack of run modes that tells the engine step what to do on each tick.
#pragma once

#include <cstdint>

#include "runtime/run_mode_id.h"
#include "script/flow.h"

constexpr int kModeStackSize = 16;

struct ModeStack {
  int32_t entry[kModeStackSize] = {};  // RunModeId values
  int32_t top = 0;                     // index of the top entry
  int32_t run_mode = 0;                // RunMode: copy of the top entry
};

struct Engine;

// Each returns false after an overflow or underflow, which has already shown
// its box and stopped the program.
[[nodiscard]] bool PushMode(Engine& e, RunModeId mode);
[[nodiscard]] bool PushModeKeep(Engine& e, RunModeId mode);
[[nodiscard]] bool PopMode(Engine& e);
[[nodiscard]] bool PopModes(Engine& e, int32_t n);
void ResetModes(Engine& e);
RunModeId RunMode(const Engine& e);
// Entry i of the stack (0 is the bottom), i within 0-top.
RunModeId ModeAt(const ModeStack& s, int32_t i);

// The handling of one run mode on one engine step: kNext lets the step go on,
// kYield or kStop end it at once.
using RunModeHandler = Flow (*)(Engine&);

constexpr int kRunModeCount = 16;

// Installs the handler of a run mode; each subsystem registers the modes it
// owns at start-up.
void SetRunModeHandler(Engine& e, RunModeId mode, RunModeHandler handler);
// The installed handler of a mode, or null (kHalt, modes not installed, values
// outside the table).
RunModeHandler FindRunModeHandler(const Engine& e, RunModeId mode);

// Pushes `wait` (kBoxRelease after a box or a dialog, kReleaseWait for
// wait_release), which ends once the buttons and keys that may have closed
// the box are up; a release an earlier wait saw does not count. False after
// an overflow.
[[nodiscard]] bool PushReleaseWait(Engine& e, RunModeId wait);
