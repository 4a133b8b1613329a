// The system library (0x0e5, cursor, activation, the menu bar) and the
// mouse library (0x0e6, the wheel mapping).
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/sub_commands.h"
#include "system/system_reset.h"
#include "system/wheel_map.h"
#include "text/menus.h"

namespace {

Flow Next(Engine& e) { return Faulted(e) ? Flow::kStop : Flow::kNext; }

// The cursor is hidden over the game's picture only; the calls balance
// through CursorShown.
Flow CmdShowCursor(Engine& e) {
  // The flag lets only a real change reach the window: after show, show, hide the cursor is
  // hidden, however often show was repeated.
  if (!e.system.cursor_shown) {
    e.host.window->ShowCursor(true);
    e.system.cursor_shown = 1;
  }
  return Flow::kNext;
}

Flow CmdHideCursor(Engine& e) {
  if (e.system.cursor_shown) {
    e.host.window->ShowCursor(false);
    e.system.cursor_shown = 0;
  }
  return Flow::kNext;
}

Flow CmdActivateMainWindow(Engine& e) {
  e.host.window->ActivateMainWindow();
  return Flow::kNext;
}

Flow CmdSetActivationHandling(Engine& e) {
  int32_t v = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  e.runtime.activation_handling = v;
  return Flow::kNext;
}

Flow CmdSetAppActive(Engine& e) {
  int32_t v = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // The script's notion of an active application is the input switch itself; `_get_app_active`
  // reads this field back.
  e.runtime.input_enabled = v;
  return Flow::kNext;
}

Flow CmdSetMenuFromBar(Engine& e) {
  int32_t n = EvalExpr(e);
  int32_t position = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // A number or position the menus refuse is logged there.
  MenuFromBar(e, n, position);
  return Flow::kNext;
}

// The pointer carries no length, so list must have kWheelListSize elements.
void ClearList(WheelEntry* list) {
  for (int i = 0; i < kWheelListSize; ++i) list[i] = WheelEntry{};
}

// Makes the map ready but leaves it off and empty. Scripts therefore call this first, then set the
// entries, then use `_wheel_on`; calling it again discards entries already set.
Flow CmdWheelEnable(Engine& e) {
  RuntimeState& r = e.runtime;
  r.wheel_map_ready = 1;
  r.wheel_map_enabled = 0;
  ClearList(r.wheel_forward);
  ClearList(r.wheel_backward);
  return Flow::kNext;
}

// Only switches the map off; it stays ready and keeps its entries, so `_wheel_on` brings it back
// as it was.
Flow CmdWheelReset(Engine& e) {
  e.runtime.wheel_map_enabled = 0;
  return Flow::kNext;
}

// The value is passed in, so it was read before the destination operand is evaluated.
Flow GetFlag(Engine& e, int32_t value) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, value);
  return Next(e);
}

// The names are easily confused: this one reports whether `_wheel_enable` has run, while
// `_get_wheel_on` reports whether the map is switched on.
Flow CmdGetWheelEnabled(Engine& e) { return GetFlag(e, e.runtime.wheel_map_ready); }
Flow CmdGetWheelOn(Engine& e) { return GetFlag(e, e.runtime.wheel_map_enabled); }

Flow CmdWheelOn(Engine& e) {
  // Before `_wheel_enable` the request is dropped without a log line or a fault.
  if (e.runtime.wheel_map_ready) e.runtime.wheel_map_enabled = 1;
  return Flow::kNext;
}

Flow CmdWheelOff(Engine& e) {
  if (e.runtime.wheel_map_ready) e.runtime.wheel_map_enabled = 0;
  return Flow::kNext;
}

Flow CmdClearWheelForward(Engine& e) {
  // Empties one direction only; the ready and on flags and the other list keep their values.
  ClearList(e.runtime.wheel_forward);
  return Flow::kNext;
}

Flow CmdClearWheelBackward(Engine& e) {
  ClearList(e.runtime.wheel_backward);
  return Flow::kNext;
}

// An index outside 0-7 or a message that is not input is refused (logged).
Flow SetEntry(Engine& e, WheelEntry* list, const char* name) {
  // All four operands are evaluated before any check, so a refused entry still leaves the script
  // position behind the command.
  int32_t i = EvalExpr(e);
  int32_t message = EvalExpr(e);
  int32_t wparam = EvalExpr(e);
  int32_t lparam = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // The index is tested before the list is touched; an index equal to kWheelListSize is already
  // refused. Refusal is no fault, so the script goes on with the old entry in place.
  if (i < 0 || i >= kWheelListSize || !WheelMessageAllowed(message)) {
    LogWrite(e.log, LogLevel::kWarn, "%s: entry %d with message 0x%x refused", name, i, static_cast<unsigned>(message));
    return Flow::kNext;
  }
  // Entries can be stored while the map is off, since neither flag is looked at here.
  list[i] = WheelEntry{message, wparam, lparam};
  return Flow::kNext;
}

Flow CmdSetWheelForward(Engine& e) { return SetEntry(e, e.runtime.wheel_forward, "_set_wheel_forward"); }
Flow CmdSetWheelBackward(Engine& e) { return SetEntry(e, e.runtime.wheel_backward, "_set_wheel_backward"); }

constexpr SubCommandRow kSystemSubCommands[] = {
    {"_show_cursor", CmdShowCursor},
    {"_hide_cursor", CmdHideCursor},
    {"_activate_main_window", CmdActivateMainWindow},
    {"_set_activation_handling", CmdSetActivationHandling},
    {"_set_app_active", CmdSetAppActive},
    {"_set_menu_from_bar", CmdSetMenuFromBar},
};

constexpr SubCommandRow kMouseSubCommands[] = {
    {"_wheel_enable", CmdWheelEnable},
    {"_wheel_reset", CmdWheelReset},
    {"_get_wheel_enabled", CmdGetWheelEnabled},
    {"_wheel_on", CmdWheelOn},
    {"_wheel_off", CmdWheelOff},
    {"_get_wheel_on", CmdGetWheelOn},
    {"_clear_wheel_forward", CmdClearWheelForward},
    {"_clear_wheel_backward", CmdClearWheelBackward},
    {"_set_wheel_forward", CmdSetWheelForward},
    {"_set_wheel_backward", CmdSetWheelBackward},
};

// Both libraries share one error text for an unknown sub-command, so the message alone does not
// tell which of them was called.
Flow CmdSystemLib(Engine& e) { return RunSubCommand(e, kSystemSubCommands, "system/mouse lib:未定義命令です"); }
Flow CmdMouseLib(Engine& e) { return RunSubCommand(e, kMouseSubCommands, "system/mouse lib:未定義命令です"); }

constexpr CommandBinding kBindings[] = {
    {"system_lib", CmdSystemLib},
    {"mouse_lib", CmdMouseLib},
};

}  // namespace

std::span<const CommandBinding> SystemLibCommandBindings() { return kBindings; }

// Calls the window whatever cursor_shown says, unlike CmdShowCursor, and then sets the flag to
// match. The flag is set even when there is no window yet. The wheel map is not part of this
// reset.
void ResetSystem(Engine& e) {
  // The engine reset shows the cursor.
  if (e.host.window) e.host.window->ShowCursor(true);
  e.system.cursor_shown = 1;
}
