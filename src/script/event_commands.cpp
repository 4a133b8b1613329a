// Event registrations, key filters and the page-advance keys.
#include <cstring>

#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/events.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

// TimerEventTick fires when it finds the count already at 0, so a period of 1 gives 2, 1, 0 and
// fires on the third tick. The unsigned sum lets the largest period wrap without signed overflow.
void RestartTimerCount(Engine& e) {
  EventState& ev = e.script.events;
  ev.timer_countdown = static_cast<int32_t>(static_cast<uint32_t>(ev.timer_period) + 1u);
}

Flow RegisterAt(Engine& e, int32_t id) {
  StepHeader(e);
  uint32_t offset = ReadWordOperand(e);
  // Checked before the request is touched, so a bad operand leaves the earlier registration as it
  // was.
  if (e.script.exec.fault) return Flow::kStop;
  EventRequest& r = e.script.events.request[id];
  r.kind = kEventAddress;
  // The shared reference keeps this text alive, so the offset still fits after the program moves
  // to another text.
  r.text = e.script.exec.text;
  r.offset = offset;
  if (id == kTimerEvent) RestartTimerCount(e);
  return Flow::kNext;
}

Flow RegisterFile(Engine& e, int32_t id) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault) return Flow::kStop;
  EventRequest& r = e.script.events.request[id];
  // Expanded now, not on entry: later changes to the variables do not change the file. A fault
  // raised here still stops the program, because RunSlice checks the flag after the handler
  // returns.
  ExpandString(e, r.name, sizeof r.name, name, kExpandFileName);
  r.kind = kEventFile;
  r.text.reset();
  if (id == kTimerEvent) RestartTimerCount(e);
  return Flow::kNext;
}

// Offset and name keep their old values, which Enter does not read while the kind is off.
Flow Off(Engine& e, int32_t id) {
  StepHeader(e);
  EventRequest& r = e.script.events.request[id];
  r.kind = kEventOff;
  r.text.reset();
  return Flow::kNext;
}

// Stores `value` in the variable the next operand names.
Flow StoreRef(Engine& e, int32_t value) {
  int32_t v = EvalVarRef(e);
  if (e.script.exec.fault) return Flow::kStop;
  SetVar(e, v, value);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdMenuEvent(Engine& e) { return RegisterAt(e, kMenuEvent); }
Flow CmdMenuEventFile(Engine& e) { return RegisterFile(e, kMenuEvent); }
Flow CmdMenuEventOff(Engine& e) { return Off(e, kMenuEvent); }
Flow CmdGetMenuCommand(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.last_menu_command);
}
Flow CmdExitEvent(Engine& e) { return RegisterAt(e, kExitEvent); }
Flow CmdExitEventFile(Engine& e) { return RegisterFile(e, kExitEvent); }
Flow CmdExitEventOff(Engine& e) { return Off(e, kExitEvent); }
Flow CmdGetExitValue(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.exit_value);
}
Flow CmdTimerEvent(Engine& e) { return RegisterAt(e, kTimerEvent); }
Flow CmdTimerEventFile(Engine& e) { return RegisterFile(e, kTimerEvent); }
Flow CmdTimerEventOff(Engine& e) { return Off(e, kTimerEvent); }
// Setting the period drops the ticks already counted.
Flow CmdSetTimerPeriod(Engine& e) {
  StepHeader(e);
  int32_t p = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  e.script.events.timer_period = p;
  RestartTimerCount(e);
  return Flow::kNext;
}
Flow CmdKeyEvent(Engine& e) { return RegisterAt(e, kKeyEvent); }
Flow CmdKeyEventFile(Engine& e) { return RegisterFile(e, kKeyEvent); }
Flow CmdKeyEventOff(Engine& e) { return Off(e, kKeyEvent); }

Flow CmdGetKey(Engine& e) {
  StepHeader(e);
  // Code first, then kind; a failed first store must stop here, before the second operand is read.
  if (StoreRef(e, e.script.events.last_key) == Flow::kStop) return Flow::kStop;
  return StoreRef(e, e.script.events.last_key_kind);
}

Flow CmdSetKeyFilter(Engine& e) {
  StepHeader(e);
  int32_t code = EvalExpr(e);
  int32_t f = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  // Codes outside 0 to 255 are ignored without a fault. Only the low byte is kept: -1 is stored as
  // 255, and get_key_filter reads it back as -1.
  if (code >= 0 && code < 256) e.script.events.key_filter[code] = static_cast<uint8_t>(f);
  return Flow::kNext;
}

Flow CmdGetKeyFilter(Engine& e) {
  StepHeader(e);
  // The target variable comes before the code here, so StoreRef, which reads its operand last,
  // does not fit.
  int32_t v = EvalVarRef(e);
  int32_t code = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  // The variable keeps its value when the code is out of range.
  if (code < 0 || code >= 256) return Flow::kNext;
  SetVar(e, v, static_cast<int8_t>(e.script.events.key_filter[code]));
  return Flow::kNext;
}

Flow CmdGetCancelAdvance(Engine& e) {
  StepHeader(e);
  const int32_t* w = e.script.events.wait_key;
  // set_advance_key can give the two slots different values: 1 and 4 read back as 5.
  return StoreRef(e, w[27] | w[2]);
}

Flow CmdSetCancelAdvance(Engine& e) {
  StepHeader(e);
  int32_t a = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  e.script.events.wait_key[27] = a;
  e.script.events.wait_key[2] = a;
  return Flow::kNext;
}

Flow CmdGetAdvanceKey(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.last_advance_key);
}

// The keys of set_advance_key by index.
int AdvanceKeyCode(int32_t i) {
  // Indexes 0 to 9 use the table, 10 to 19 give 0x60 to 0x69 and 20 to 35 give 0x70 to 0x7F, so
  // index 12 gives 0x62. Every code stays below 256, the size of wait_key.
  static const int kFirst[] = {1, 2, 13, 27, 0x26, 0x28, 0x25, 0x27, 0x21, 0x22};
  if (i >= 0 && i < 10) return kFirst[i];
  if (i >= 10 && i < 20) return 0x60 + (i - 10);
  if (i >= 20 && i < 36) return 0x70 + (i - 20);
  return -1;
}

Flow CmdSetAdvanceKey(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  int32_t a = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  int code = AdvanceKeyCode(i);
  if (code >= 0) e.script.events.wait_key[code] = a;
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"menu_event", CmdMenuEvent},
    {"menu_event_file", CmdMenuEventFile},
    {"menu_event_off", CmdMenuEventOff},
    {"get_menu_command", CmdGetMenuCommand},
    {"exit_event", CmdExitEvent},
    {"exit_event_file", CmdExitEventFile},
    {"exit_event_off", CmdExitEventOff},
    {"get_exit_value", CmdGetExitValue},
    {"timer_event", CmdTimerEvent},
    {"timer_event_file", CmdTimerEventFile},
    {"timer_event_off", CmdTimerEventOff},
    {"set_timer_period", CmdSetTimerPeriod},
    {"key_event", CmdKeyEvent},
    {"key_event_file", CmdKeyEventFile},
    {"key_event_off", CmdKeyEventOff},
    {"get_key", CmdGetKey},
    {"set_key_filter", CmdSetKeyFilter},
    {"get_key_filter", CmdGetKeyFilter},
    {"get_cancel_advance", CmdGetCancelAdvance},
    {"set_cancel_advance", CmdSetCancelAdvance},
    {"get_advance_key", CmdGetAdvanceKey},
    {"set_advance_key", CmdSetAdvanceKey},
};

}  // namespace

// The span points at the table itself, which lives as long as the program.
std::span<const CommandBinding> EventCommandBindings() { return kBindings; }
