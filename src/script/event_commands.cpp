// Event registrations, key filters and the page-advance keys.
#include <cstring>

#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/events.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

void RestartTimerCount(Engine& e) {
  EventState& ev = e.script.events;
  ev.timer_countdown = static_cast<int32_t>(static_cast<uint32_t>(ev.timer_period) + 1u);
}

Flow RegisterAt(Engine& e, int32_t id) {
  StepHeader(e);
  uint32_t offset = ReadWordOperand(e);
  if (e.script.exec.fault) return Flow::kStop;
  EventRequest& r = e.script.events.request[id];
  r.kind = kEventAddress;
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
  ExpandString(e, r.name, sizeof r.name, name, kExpandFileName);
  r.kind = kEventFile;
  r.text.reset();
  if (id == kTimerEvent) RestartTimerCount(e);
  return Flow::kNext;
}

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

Flow MenuEvent(Engine& e) { return RegisterAt(e, kMenuEvent); }
Flow MenuEventFile(Engine& e) { return RegisterFile(e, kMenuEvent); }
Flow MenuEventOff(Engine& e) { return Off(e, kMenuEvent); }
Flow GetMenuCommand(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.last_menu_command);
}
Flow ExitEvent(Engine& e) { return RegisterAt(e, kExitEvent); }
Flow ExitEventFile(Engine& e) { return RegisterFile(e, kExitEvent); }
Flow ExitEventOff(Engine& e) { return Off(e, kExitEvent); }
Flow GetExitValue(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.exit_value);
}
Flow TimerEvent(Engine& e) { return RegisterAt(e, kTimerEvent); }
Flow TimerEventFile(Engine& e) { return RegisterFile(e, kTimerEvent); }
Flow TimerEventOff(Engine& e) { return Off(e, kTimerEvent); }
Flow SetTimerPeriod(Engine& e) {
  StepHeader(e);
  int32_t p = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  e.script.events.timer_period = p;
  RestartTimerCount(e);
  return Flow::kNext;
}
Flow KeyEvent(Engine& e) { return RegisterAt(e, kKeyEvent); }
Flow KeyEventFile(Engine& e) { return RegisterFile(e, kKeyEvent); }
Flow KeyEventOff(Engine& e) { return Off(e, kKeyEvent); }

Flow GetKey(Engine& e) {
  StepHeader(e);
  if (StoreRef(e, e.script.events.last_key) == Flow::kStop) return Flow::kStop;
  return StoreRef(e, e.script.events.last_key_kind);
}

Flow SetKeyFilter(Engine& e) {
  StepHeader(e);
  int32_t code = EvalExpr(e);
  int32_t f = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  if (code >= 0 && code < 256) e.script.events.key_filter[code] = static_cast<uint8_t>(f);
  return Flow::kNext;
}

Flow GetKeyFilter(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t code = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  if (code < 0 || code >= 256) return Flow::kNext;
  SetVar(e, v, static_cast<int8_t>(e.script.events.key_filter[code]));
  return Flow::kNext;
}

Flow GetCancelAdvance(Engine& e) {
  StepHeader(e);
  const int32_t* w = e.script.events.wait_key;
  return StoreRef(e, w[27] | w[2]);
}

Flow SetCancelAdvance(Engine& e) {
  StepHeader(e);
  int32_t a = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  e.script.events.wait_key[27] = a;
  e.script.events.wait_key[2] = a;
  return Flow::kNext;
}

Flow GetAdvanceKey(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.last_advance_key);
}

// The keys of set_advance_key by index.
int AdvanceKeyCode(int32_t i) {
  static const int kFirst[] = {1, 2, 13, 27, 0x26, 0x28, 0x25, 0x27, 0x21, 0x22};
  if (i >= 0 && i < 10) return kFirst[i];
  if (i >= 10 && i < 20) return 0x60 + (i - 10);
  if (i >= 20 && i < 36) return 0x70 + (i - 20);
  return -1;
}

Flow SetAdvanceKey(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  int32_t a = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  int code = AdvanceKeyCode(i);
  if (code >= 0) e.script.events.wait_key[code] = a;
  return Flow::kNext;
}

}  // namespace

void RegisterEventCommands(CommandTable& t) {
  t.handler[0x027] = MenuEvent;         // menu_event
  t.handler[0x028] = MenuEventFile;     // menu_event_file
  t.handler[0x029] = MenuEventOff;      // menu_event_off
  t.handler[0x02a] = GetMenuCommand;    // get_menu_command
  t.handler[0x04f] = ExitEvent;         // exit_event
  t.handler[0x050] = ExitEventFile;     // exit_event_file
  t.handler[0x051] = ExitEventOff;      // exit_event_off
  t.handler[0x052] = GetExitValue;      // get_exit_value
  t.handler[0x091] = TimerEvent;        // timer_event
  t.handler[0x092] = TimerEventFile;    // timer_event_file
  t.handler[0x093] = TimerEventOff;     // timer_event_off
  t.handler[0x094] = SetTimerPeriod;    // set_timer_period
  t.handler[0x0a8] = KeyEvent;          // key_event
  t.handler[0x0a9] = KeyEventFile;      // key_event_file
  t.handler[0x0aa] = KeyEventOff;       // key_event_off
  t.handler[0x0ab] = GetKey;            // get_key
  t.handler[0x0ac] = SetKeyFilter;      // set_key_filter
  t.handler[0x0ad] = GetKeyFilter;      // get_key_filter
  t.handler[0x0c1] = GetCancelAdvance;  // get_cancel_advance
  t.handler[0x0c2] = SetCancelAdvance;  // set_cancel_advance
  t.handler[0x0d7] = GetAdvanceKey;     // get_advance_key
  t.handler[0x0d8] = SetAdvanceKey;     // set_advance_key
}
