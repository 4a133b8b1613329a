/*
 * Keeps the nested run modes and, in run_mode, the one the engine step dispatches on. Pushing and
 * popping move the top and refresh that copy, and the handler table turns it into a function.
 * Entry 0 is never popped, so a mode to return to always remains.
 */
#include "runtime/mode_stack.h"

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// Event entries driven by the player can nest deeply; running out of entries
// is an orderly fatal error, never a write outside the stack.
bool ModeStackError(Engine& e, const char* text) {
  // On overflow the box finds no room for its own kHalt entry and skips it, so this cannot
  // recurse.
  ErrorBox(e, text, kBoxOk | kBoxIconWarning);
  // Must follow the box: FatalStop counts the stop as an error only if a box was shown in the same
  // instruction.
  FatalStop(e);
  return false;
}

}  // namespace

bool PushMode(Engine& e, RunModeId mode) {
  ModeStack& s = e.runtime.modes;
  if (s.top + 1 >= kModeStackSize) return ModeStackError(e, "mode stack が overflow しました");
  s.entry[++s.top] = static_cast<int32_t>(mode);
  s.run_mode = s.entry[s.top];
  return true;
}

// Leaves run_mode alone: the current mode goes on running, and the new entry takes effect once
// something pushed above it is popped.
bool PushModeKeep(Engine& e, RunModeId mode) {
  ModeStack& s = e.runtime.modes;
  if (s.top + 1 >= kModeStackSize) return ModeStackError(e, "mode stack が overflow しました");
  s.entry[++s.top] = static_cast<int32_t>(mode);
  return true;
}

bool PopMode(Engine& e) { return PopModes(e, 1); }

bool PopModes(Engine& e, int32_t n) {
  ModeStack& s = e.runtime.modes;
  // With top at 2, n = 2 uncovers the bottom entry and n = 3 fails.
  if (n < 0 || n > s.top) return ModeStackError(e, "mode stack が足りません");
  s.top -= n;
  s.run_mode = s.entry[s.top];
  return true;
}

void ResetModes(Engine& e) {
  ModeStack& s = e.runtime.modes;
  s.entry[0] = static_cast<int32_t>(RunModeId::kExecute);
  s.top = 0;
  s.run_mode = s.entry[0];
}

RunModeId RunMode(const Engine& e) { return static_cast<RunModeId>(e.runtime.modes.run_mode); }

RunModeId ModeAt(const ModeStack& s, int32_t i) { return static_cast<RunModeId>(s.entry[i]); }

void SetRunModeHandler(Engine& e, RunModeId mode, RunModeHandler handler) {
  const int32_t m = static_cast<int32_t>(mode);
  if (m >= 0 && m < kRunModeCount) e.runtime.mode_handler[m] = handler;
}

RunModeHandler FindRunModeHandler(const Engine& e, RunModeId mode) {
  const int32_t m = static_cast<int32_t>(mode);
  return m >= 0 && m < kRunModeCount ? e.runtime.mode_handler[m] : nullptr;
}

bool PushReleaseWait(Engine& e, RunModeId wait) {
  e.runtime.release_flag = 0;
  return PushMode(e, wait);
}
