// Script files, calls, returns, the SocStack commands and libraries.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/calls.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

// instr is the start of the running instruction and isize its length: 0x40 with length 12 gives
// 0x4C, however far pc has read through the operands.
uint32_t NextInstruction(const Engine& e) { return e.script.exec.instr + e.script.exec.isize; }

// Pushes the offset of the next instruction as a return position.
int PushReturn(Engine& e) {
  if (!SocPush(e, static_cast<int32_t>(NextInstruction(e)))) {
    e.script.exec.fault = true;
    return 0;
  }
  ++e.script.exec.pending_entries;
  return 1;
}

// Remembers the caller's text when it is not its level's (an event text).
void NoteCaller(Engine& e) {
  // The note is keyed by soc_top - 1, the slot of the return position just pushed, so PushReturn
  // must run first. PopReturn finds the text again by that slot, and falls back to the level's
  // text when there is no note.
  CallState& c = e.script.calls;
  if (e.script.exec.text == c.gosub[c.level].text || c.text_return_count >= kTextReturns) return;
  c.text_return[c.text_return_count++] = TextReturn{c.soc_top - 1, e.script.exec.text};
}

// Enters `text` one level up.
void EnterText(Engine& e, TextRef text, int32_t lib) {
  // Callers check that level + 1 is below kGosubLevels before coming here. The gosub entry and the
  // execution state each hold a reference, so the text outlives its library slot.
  CallState& c = e.script.calls;
  ++c.level;
  c.gosub[c.level] = GosubEntry{text, lib};
  SetCurrentText(e.script.exec, std::move(text), 0);
}

bool LibNumberValid(Engine& e, int32_t n) {
  if (n >= 0 && n < kLibCount) return true;
  char text[64];
  std::snprintf(text, sizeof text, "lib 番号が異常です(%d)", n);
  ScriptFault(e, text);
  return false;
}

Flow CmdLoadScript(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault) return Flow::kStop;
  // The old script's stack and address events go first, since their offsets belong to its text.
  // The expanded name lands in current_script_name, from which LoadMainScript loads.
  ScriptReset(e);
  ExpandString(e, e.script.calls.current_script_name, kNameBuffer, name, kExpandFileName);
  return LoadMainScript(e) == 1 ? Flow::kNext : Flow::kStop;
}

// The return position is pushed and the caller noted while the caller's text and level are still
// current; EnterText changes both.
Flow CmdGosubText(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault || !PushReturn(e)) return Flow::kStop;
  NoteCaller(e);
  CallState& c = e.script.calls;
  if (c.level + 1 >= kGosubLevels) {
    return ScriptFault2(e, name, " を呼び出しましたが gosub text の stack が足りません");
  }
  ExpandString(e, c.gosub_name, kNameBuffer, name, kExpandFileName);
  TextRef t = LoadScriptText(e, c.gosub_name);
  if (!t) {
    return ScriptFault2(e, c.gosub_name, "(so4 file) を _gosub_text しようとしましたが読み込めません");
  }
  EnterText(e, std::move(t), 0);
  return Flow::kNext;
}

Flow CmdReturnText(Engine& e) { return PopReturn(e, ReturnKind::kLeaveText) ? Flow::kNext : Flow::kStop; }

// Undoes EnterEventAt: the position comes off the SocStack and the mode pushed at entry off the
// mode stack. The gosub level stays, because that entry did not raise it.
Flow CmdReturnEvent(Engine& e) {
  if (!PopReturn(e, ReturnKind::kEvent)) return Flow::kStop;
  return PopMode(e) ? Flow::kYield : Flow::kStop;
}

// Counterpart of EnterEventFile, which raised the gosub level as well as the mode stack.
Flow CmdReturnEventText(Engine& e) {
  if (!PopReturn(e, ReturnKind::kLeaveText)) return Flow::kStop;
  return PopMode(e) ? Flow::kYield : Flow::kStop;
}

Flow CmdReturnTextPop(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  // The count is checked before anything moves, so a bad count leaves the
  // stacks as they were for the error box.
  if (n < 0 || n > e.runtime.modes.top) return ScriptFault(e, "mode stack が足りません");
  if (!PopReturn(e, ReturnKind::kLeaveText)) return Flow::kStop;
  return PopModes(e, n) ? Flow::kYield : Flow::kStop;
}

Flow CmdGetTextOffset(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  if (e.script.exec.fault) return Flow::kStop;
  // Stores the offset at which this command itself starts, not the one after it.
  SetVar(e, v, static_cast<int32_t>(e.script.exec.instr));
  return Flow::kNext;
}

Flow CmdPush(Engine& e) {
  StepHeader(e);
  int32_t x = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  return SocPush(e, x) ? Flow::kNext : Flow::kStop;
}

Flow CmdPop(Engine& e) {
  StepHeader(e);
  int32_t x = 0;
  // The value leaves the SocStack before the variable operand is evaluated, so an empty stack
  // stops the command with that operand unread.
  if (!SocPop(e, &x)) return Flow::kStop;
  int32_t v = EvalVarRef(e);
  if (e.script.exec.fault) return Flow::kStop;
  SetVar(e, v, x);
  return Flow::kNext;
}

// Accepts the two variables in either order: 9 and 4 give lo 4 and hi 9, six variables. The count
// is taken in 64 bits because hi - lo can exceed an int32_t.
bool ReadRange(Engine& e, int32_t* lo, int32_t* hi) {
  int32_t a = EvalVarRef(e);
  int32_t b = EvalVarRef(e);
  if (e.script.exec.fault) return false;
  *lo = a < b ? a : b;
  *hi = a < b ? b : a;
  if (!VarRangeValid(e, *lo, int64_t{*hi} - *lo + 1)) {
    ScriptFault(e, "変数の番号が異常です");
    return false;
  }
  return true;
}

Flow CmdPushVars(Engine& e) {
  StepHeader(e);
  int32_t lo, hi;
  if (!ReadRange(e, &lo, &hi)) return Flow::kStop;
  // Pushes upward, so the highest variable ends on top: 5 to 7 go in as 5, 6, 7. The 64-bit
  // counter lets the loop end even when hi is the largest int32_t.
  for (int64_t v = lo; v <= hi; ++v)
    if (!SocPush(e, GetVar(e, v))) return Flow::kStop;
  return Flow::kNext;
}

Flow CmdPopVars(Engine& e) {
  StepHeader(e);
  int32_t lo, hi;
  if (!ReadRange(e, &lo, &hi)) return Flow::kStop;
  // Runs downward to mirror push_vars: with the same range, 7, 6 and 5 get back their own values.
  for (int64_t v = hi; v >= lo; --v) {
    int32_t x = 0;
    if (!SocPop(e, &x)) return Flow::kStop;
    SetVar(e, v, x);
  }
  return Flow::kNext;
}

// The text does not change, so no caller is noted; for kInText, PopReturn falls back to the
// current text.
Flow CmdGosub(Engine& e) {
  StepHeader(e);
  uint32_t target = ReadWordOperand(e);
  if (e.script.exec.fault || !PushReturn(e)) return Flow::kStop;
  e.script.exec.pc = target;
  return Flow::kNext;
}

Flow CmdReturn(Engine& e) { return PopReturn(e, ReturnKind::kInText) ? Flow::kNext : Flow::kStop; }

Flow CmdGosubExpr(Engine& e) {
  StepHeader(e);
  int32_t target = EvalExpr(e);
  if (e.script.exec.fault || !PushReturn(e)) return Flow::kStop;
  e.script.exec.pc = static_cast<uint32_t>(target);
  return Flow::kNext;
}

// Word i of the table that fills the rest of the instruction; false after a
// fault when i lies outside it.
bool TableWord(Engine& e, int32_t i, uint32_t* word) {
  // pc stands behind the index expression, so the words run from there to the instruction's end:
  // pc 0x20 and end 0x30 hold four, and i = 2 reads at 0x28. An end beyond the text is refused
  // even if the word itself would fit.
  ExecState& x = e.script.exec;
  uint32_t end = NextInstruction(e);
  uint32_t count = end > x.pc ? (end - x.pc) / 4 : 0;
  if (i < 0 || static_cast<uint32_t>(i) >= count || end > x.size) {
    ScriptFault(e, "table の番号が異常です");
    return false;
  }
  *word = Le32(TextBytes(x), x.pc + 4 * uint64_t{static_cast<uint32_t>(i)});
  return true;
}

Flow CmdGosubTable(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  uint32_t target = 0;
  // The word is looked up before the push, so a bad index leaves the SocStack untouched.
  if (e.script.exec.fault || !TableWord(e, i, &target) || !PushReturn(e)) return Flow::kStop;
  e.script.exec.pc = target;
  return Flow::kNext;
}

Flow CmdGosubTextTable(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  uint32_t at = 0;
  if (e.script.exec.fault || !TableWord(e, i, &at)) return Flow::kStop;
  // The name must be a NUL-terminated string inside the text.
  ExecState& x = e.script.exec;
  // The table word is an offset from the start of the text. It is compared with the size first, so
  // size - at cannot wrap.
  if (at >= x.size || !std::memchr(x.base + at, 0, x.size - at)) return ScriptFault(e, "table の file 名が異常です");
  std::string name(reinterpret_cast<const char*>(x.base + at));
  if (!PushReturn(e)) return Flow::kStop;
  NoteCaller(e);
  CallState& c = e.script.calls;
  if (c.level + 1 >= kGosubLevels) return ScriptFault(e, "gosub text の stack が足りません");
  ExpandString(e, c.gosub_name, kNameBuffer, name.c_str(), kExpandFileName);
  TextRef t = LoadScriptText(e, c.gosub_name);
  if (!t) return ScriptFault(e, "so4 file が読み込めません");
  EnterText(e, std::move(t), 0);
  return Flow::kNext;
}

Flow CmdCallLib(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return Flow::kStop;
  CallState& c = e.script.calls;
  if (!c.lib[n]) return ScriptFault(e, "lib が登録されていません");
  if (!PushReturn(e)) return Flow::kStop;
  NoteCaller(e);
  if (c.level + 1 >= kGosubLevels) return ScriptFault(e, "gosub text の stack が足りません");
  // The slot's reference is copied, so free_lib or load_lib on the same number during the call
  // does not pull the running text away.
  EnterText(e, c.lib[n], 1);
  return Flow::kNext;
}

Flow CmdLibLoaded(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return Flow::kStop;
  SetVar(e, v, e.script.calls.lib[n] ? 1 : 0);
  return Flow::kNext;
}

Flow CmdLoadLib(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return Flow::kStop;
  CallState& c = e.script.calls;
  // A library still running on the gosub text stack keeps its old text
  // there: the entries share it.
  c.lib[n].reset();
  // The slot is already empty here, so a failed load leaves it without a library.
  ExpandString(e, c.lib_name, kNameBuffer, name, kExpandFileName);
  TextRef t = LoadScriptText(e, c.lib_name);
  if (!t) {
    return ScriptFault2(e, c.lib_name, " がライブラリーとして読み込めません");
  }
  c.lib[n] = std::move(t);
  return Flow::kNext;
}

Flow CmdFreeLib(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return Flow::kStop;
  e.script.calls.lib[n].reset();
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"load_script", CmdLoadScript},
    {"_gosub_text", CmdGosubText},
    {"return_text", CmdReturnText},
    {"return_event", CmdReturnEvent},
    {"return_event_text", CmdReturnEventText},
    {"return_text_pop", CmdReturnTextPop},
    {"get_text_offset", CmdGetTextOffset},
    {"push", CmdPush},
    {"pop", CmdPop},
    {"push_vars", CmdPushVars},
    {"pop_vars", CmdPopVars},
    {"gosub", CmdGosub},
    {"return", CmdReturn},
    {"gosub_expr", CmdGosubExpr},
    {"gosub_table", CmdGosubTable},
    {"gosub_text_table", CmdGosubTextTable},
    {"call_lib", CmdCallLib},
    {"lib_loaded", CmdLibLoaded},
    {"load_lib", CmdLoadLib},
    {"free_lib", CmdFreeLib},
};

}  // namespace

// The span views an array of static storage, so it stays valid for the whole run.
std::span<const CommandBinding> CallCommandBindings() { return kBindings; }
