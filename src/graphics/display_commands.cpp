// The display-mode commands: full screen and back, the virtual modes and the
// display's capabilities.
#include "graphics/display_mode.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

// Writing the variable can itself fault, so the flag is tested after the write and not just after
// the operands.
Flow Store(Engine& e, int32_t var, int32_t value) {
  SetVar(e, var, value);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdFullScreen(Engine& e) {
  StepHeader(e);
  DisplayMode m;
  m.width = EvalExpr(e);
  m.height = EvalExpr(e);
  m.bits = EvalExpr(e);
  // The initialisers run left to right, so policy is read from the script before menu.
  int32_t policy = EvalExpr(e), menu = EvalExpr(e);
  // Tested before EnterFullScreen, so a bad operand never changes the display.
  if (Faulted(e)) return Flow::kStop;
  int r = EnterFullScreen(e, m, policy, menu);
  if (r == kFullScreenNotPlaced) {
    FatalStop(e);
    return Flow::kStop;
  }
  // The switch may leave the program stopping even when its result is not the fatal one.
  if (e.runtime.stopping) return Flow::kStop;
  // A switch, or a request at the same depth, gives up the rest of this turn; other results go
  // straight on.
  return r == kFullScreenSwitched || r == kFullScreenSameDepth ? Flow::kYield : Flow::kNext;
}

Flow CmdRestoreDisplaySetting(Engine& e) {
  StepHeader(e);
  // Only a negative result is a failure; it shows the box and ends the program.
  if (RestoreDisplaySetting(e) < 0) {
    ErrorBox(e, "window の作り替えに失敗しました(restore_display_setting)", kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return Flow::kStop;
  }
  return Flow::kNext;
}

Flow CmdTestDisplayMode(Engine& e) {
  StepHeader(e);
  // The target variable is read first, as the operands come in that order, but written last.
  int32_t v = EvalVarRef(e);
  DisplayMode m;
  m.width = EvalExpr(e);
  m.height = EvalExpr(e);
  m.bits = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, TestDisplayMode(e, m));
}

Flow CmdEnumDisplayMode(Engine& e) {
  StepHeader(e);
  int32_t end = EvalVarRef(e), w = EvalVarRef(e), h = EvalVarRef(e), bits = EvalVarRef(e);
  int32_t index = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  DisplayModeState& d = e.graphics.display;
  DisplayMode m;
  bool exists = ListedMode(e, index, &m);
  // The last mode found is remembered. An index without a mode sets end to 1 and stores that
  // earlier mode's width, height and bits again.
  if (exists) d.last_listed = m;
  SetVar(e, end, exists ? 0 : 1);
  SetVar(e, w, d.last_listed.width);
  SetVar(e, h, d.last_listed.height);
  SetVar(e, bits, d.last_listed.bits);
  // One test covers all four writes.
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdGetDisplayCaps(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t index = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, DisplayCaps(e, index));
}

constexpr CommandBinding kBindings[] = {
    {"full_screen", CmdFullScreen},
    {"restore_display_setting", CmdRestoreDisplaySetting},
    {"test_display_mode", CmdTestDisplayMode},
    {"enum_display_mode", CmdEnumDisplayMode},
    {"get_display_caps", CmdGetDisplayCaps},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const CommandBinding> DisplayCommandBindings() { return kBindings; }
