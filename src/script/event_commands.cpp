// Event registrations, key filters and the page-advance keys.
#include <cstring>

#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/events.h"
#include "script/expand.h"
#include "script/operands.h"

namespace {

void RestartTimerCount(Engine& e) {
  EventState& ev = e.script.events;
  ev.timer_countdown = static_cast<int32_t>(static_cast<uint32_t>(ev.timer_period) + 1u);
}

int RegisterAt(Engine& e, int32_t id) {
  StepHeader(e);
  uint32_t offset = ReadWordOperand(e);
  if (e.script.exec.fault) return -1;
  EventRequest& r = e.script.events.request[id];
  r.kind = kEventAddress;
  r.text = e.script.exec.text;
  r.offset = offset;
  if (id == kTimerEvent) RestartTimerCount(e);
  return 0;
}

int RegisterFile(Engine& e, int32_t id) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault) return -1;
  EventRequest& r = e.script.events.request[id];
  ExpandString(e, r.name, sizeof r.name, name, kExpandFileName);
  r.kind = kEventFile;
  r.text.reset();
  if (id == kTimerEvent) RestartTimerCount(e);
  return 0;
}

int Off(Engine& e, int32_t id) {
  StepHeader(e);
  EventRequest& r = e.script.events.request[id];
  r.kind = kEventOff;
  r.text.reset();
  return 0;
}

// Stores `value` in the variable the next operand names.
int StoreRef(Engine& e, int32_t value) {
  int32_t v = EvalVarRef(e);
  if (e.script.exec.fault) return -1;
  SetVar(e, v, value);
  return e.script.exec.fault ? -1 : 0;
}

int MenuEvent(Engine& e) { return RegisterAt(e, kMenuEvent); }
int MenuEventFile(Engine& e) { return RegisterFile(e, kMenuEvent); }
int MenuEventOff(Engine& e) { return Off(e, kMenuEvent); }
int GetMenuCommand(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.last_menu_command);
}
int ExitEvent(Engine& e) { return RegisterAt(e, kExitEvent); }
int ExitEventFile(Engine& e) { return RegisterFile(e, kExitEvent); }
int ExitEventOff(Engine& e) { return Off(e, kExitEvent); }
int GetExitValue(Engine& e) {
  StepHeader(e);
  return StoreRef(e, e.script.events.exit_value);
}
int TimerEvent(Engine& e) { return RegisterAt(e, kTimerEvent); }
int TimerEventFile(Engine& e) { return RegisterFile(e, kTimerEvent); }
int TimerEventOff(Engine& e) { return Off(e, kTimerEvent); }
int SetTimerPeriod(Engine& e) {
  StepHeader(e);
  int32_t p = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  e.script.events.timer_period = p;
  RestartTimerCount(e);
  return 0;
}
int KeyEvent(Engine& e) { return RegisterAt(e, kKeyEvent); }
int KeyEventFile(Engine& e) { return RegisterFile(e, kKeyEvent); }
int KeyEventOff(Engine& e) { return Off(e, kKeyEvent); }

int GetKey(Engine& e) {
  StepHeader(e);
  if (StoreRef(e, e.script.events.last_key) < 0) return -1;
  return StoreRef(e, e.script.events.last_key_kind);
}

int SetKeyFilter(Engine& e) {
  StepHeader(e);
  int32_t code = EvalExpr(e);
  int32_t f = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  if (code >= 0 && code < 256) e.script.events.key_filter[code] = static_cast<uint8_t>(f);
  return 0;
}

int GetKeyFilter(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t code = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  if (code < 0 || code >= 256) return 0;
  SetVar(e, v, static_cast<int8_t>(e.script.events.key_filter[code]));
  return e.script.exec.fault ? -1 : 0;
}

int GetCancelAdvance(Engine& e) {
  StepHeader(e);
  const int32_t* w = e.script.events.wait_key;
  return StoreRef(e, w[27] | w[2]);
}

int SetCancelAdvance(Engine& e) {
  StepHeader(e);
  int32_t a = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  e.script.events.wait_key[27] = a;
  e.script.events.wait_key[2] = a;
  return 0;
}

int GetAdvanceKey(Engine& e) {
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

int SetAdvanceKey(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  int32_t a = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  int code = AdvanceKeyCode(i);
  if (code >= 0) e.script.events.wait_key[code] = a;
  return 0;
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
