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
  CallState& c = e.script.calls;
  if (e.script.exec.text == c.gosub[c.level].text || c.text_return_count >= kTextReturns) return;
  c.text_return[c.text_return_count++] = TextReturn{c.soc_top - 1, e.script.exec.text};
}

// Enters `text` one level up.
void EnterText(Engine& e, TextRef text, int32_t lib) {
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

int LoadScript(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault) return -1;
  ScriptReset(e);
  ExpandString(e, e.script.calls.current_script_name, kScriptNameBuffer, name, kExpandFileName);
  return LoadMainScript(e) == 1 ? 0 : -1;
}

int GosubText(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault || !PushReturn(e)) return -1;
  NoteCaller(e);
  CallState& c = e.script.calls;
  if (c.level + 1 >= kGosubLevels) {
    std::string text = std::string(name) + " を呼び出しましたが gosub text の stack が足りません";
    return ScriptFault(e, text.c_str());
  }
  ExpandString(e, c.gosub_name, kScriptNameBuffer, name, kExpandFileName);
  TextRef t = LoadScriptText(e, c.gosub_name);
  if (!t) {
    std::string text = std::string(c.gosub_name) + "(so4 file) を _gosub_text しようとしましたが読み込めません";
    return ScriptFault(e, text.c_str());
  }
  EnterText(e, std::move(t), 0);
  return 0;
}

int ReturnText(Engine& e) { return PopReturn(e, ReturnKind::kLeaveText) == 1 ? 0 : -1; }

int ReturnEvent(Engine& e) {
  if (PopReturn(e, ReturnKind::kEvent) != 1) return -1;
  return PopMode(e) ? 1 : -1;
}

int ReturnEventText(Engine& e) {
  if (PopReturn(e, ReturnKind::kLeaveText) != 1) return -1;
  return PopMode(e) ? 1 : -1;
}

int ReturnTextPop(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  // The count is checked before anything moves, so a bad count leaves the
  // stacks as they were for the error box.
  if (n < 0 || n > e.runtime.modes.top) return ScriptFault(e, "mode stack が足りません");
  if (PopReturn(e, ReturnKind::kLeaveText) != 1) return -1;
  return PopModes(e, n) ? 1 : -1;
}

int GetTextOffset(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  if (e.script.exec.fault) return -1;
  SetVar(e, v, static_cast<int32_t>(e.script.exec.instr));
  return e.script.exec.fault ? -1 : 0;
}

int Push(Engine& e) {
  StepHeader(e);
  int32_t x = EvalExpr(e);
  if (e.script.exec.fault) return -1;
  return SocPush(e, x) ? 0 : -1;
}

int Pop(Engine& e) {
  StepHeader(e);
  int32_t x = 0;
  if (!SocPop(e, &x)) return -1;
  int32_t v = EvalVarRef(e);
  if (e.script.exec.fault) return -1;
  SetVar(e, v, x);
  return e.script.exec.fault ? -1 : 0;
}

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

int PushVars(Engine& e) {
  StepHeader(e);
  int32_t lo, hi;
  if (!ReadRange(e, &lo, &hi)) return -1;
  for (int64_t v = lo; v <= hi; ++v)
    if (!SocPush(e, GetVar(e, v))) return -1;
  return 0;
}

int PopVars(Engine& e) {
  StepHeader(e);
  int32_t lo, hi;
  if (!ReadRange(e, &lo, &hi)) return -1;
  for (int64_t v = hi; v >= lo; --v) {
    int32_t x = 0;
    if (!SocPop(e, &x)) return -1;
    SetVar(e, v, x);
  }
  return 0;
}

int Gosub(Engine& e) {
  StepHeader(e);
  uint32_t target = ReadWordOperand(e);
  if (e.script.exec.fault || !PushReturn(e)) return -1;
  e.script.exec.pc = target;
  return 0;
}

int Return(Engine& e) { return PopReturn(e, ReturnKind::kInText) == 1 ? 0 : -1; }

int GosubExpr(Engine& e) {
  StepHeader(e);
  int32_t target = EvalExpr(e);
  if (e.script.exec.fault || !PushReturn(e)) return -1;
  e.script.exec.pc = static_cast<uint32_t>(target);
  return 0;
}

// Word i of the table that fills the rest of the instruction; false after a
// fault when i lies outside it.
bool TableWord(Engine& e, int32_t i, uint32_t* word) {
  ExecState& x = e.script.exec;
  uint32_t end = NextInstruction(e);
  uint32_t count = end > x.pc ? (end - x.pc) / 4 : 0;
  if (i < 0 || static_cast<uint32_t>(i) >= count || end > x.size) {
    ScriptFault(e, "table の番号が異常です");
    return false;
  }
  const uint8_t* p = x.base + x.pc + 4 * static_cast<uint32_t>(i);
  *word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
          static_cast<uint32_t>(p[3]) << 24;
  return true;
}

int GosubTable(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  uint32_t target = 0;
  if (e.script.exec.fault || !TableWord(e, i, &target) || !PushReturn(e)) return -1;
  e.script.exec.pc = target;
  return 0;
}

int GosubTextTable(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  uint32_t at = 0;
  if (e.script.exec.fault || !TableWord(e, i, &at)) return -1;
  // The name must be a NUL-terminated string inside the text.
  ExecState& x = e.script.exec;
  if (at >= x.size || !std::memchr(x.base + at, 0, x.size - at)) return ScriptFault(e, "table の file 名が異常です");
  std::string name(reinterpret_cast<const char*>(x.base + at));
  if (!PushReturn(e)) return -1;
  NoteCaller(e);
  CallState& c = e.script.calls;
  if (c.level + 1 >= kGosubLevels) return ScriptFault(e, "gosub text の stack が足りません");
  ExpandString(e, c.gosub_name, kScriptNameBuffer, name.c_str(), kExpandFileName);
  TextRef t = LoadScriptText(e, c.gosub_name);
  if (!t) return ScriptFault(e, "so4 file が読み込めません");
  EnterText(e, std::move(t), 0);
  return 0;
}

int CallLib(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return -1;
  CallState& c = e.script.calls;
  if (!c.lib[n]) return ScriptFault(e, "lib が登録されていません");
  if (!PushReturn(e)) return -1;
  NoteCaller(e);
  if (c.level + 1 >= kGosubLevels) return ScriptFault(e, "gosub text の stack が足りません");
  EnterText(e, c.lib[n], 1);
  return 0;
}

int LibLoaded(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return -1;
  SetVar(e, v, e.script.calls.lib[n] ? 1 : 0);
  return e.script.exec.fault ? -1 : 0;
}

int LoadLib(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return -1;
  CallState& c = e.script.calls;
  // A library still running on the gosub text stack keeps its old text
  // there: the entries share it.
  c.lib[n].reset();
  ExpandString(e, c.lib_name, kScriptNameBuffer, name, kExpandFileName);
  TextRef t = LoadScriptText(e, c.lib_name);
  if (!t) {
    std::string text = std::string(c.lib_name) + " がライブラリーとして読み込めません";
    return ScriptFault(e, text.c_str());
  }
  c.lib[n] = std::move(t);
  return 0;
}

int FreeLib(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault || !LibNumberValid(e, n)) return -1;
  e.script.calls.lib[n].reset();
  return 0;
}

}  // namespace

void RegisterCallCommands(CommandTable& t) {
  t.handler[0x017] = LoadScript;       // load_script
  t.handler[0x01d] = GosubText;        // _gosub_text
  t.handler[0x01e] = ReturnText;       // return_text
  t.handler[0x02b] = ReturnEvent;      // return_event
  t.handler[0x02c] = ReturnEventText;  // return_event_text
  t.handler[0x0d5] = ReturnTextPop;    // return_text_pop
  t.handler[0x0d2] = GetTextOffset;    // get_text_offset
  t.handler[0x216] = Push;             // push
  t.handler[0x217] = Pop;              // pop
  t.handler[0x218] = PushVars;         // push_vars
  t.handler[0x219] = PopVars;          // pop_vars
  t.handler[0x21b] = Gosub;            // gosub
  t.handler[0x21c] = Return;           // return
  t.handler[0x241] = GosubExpr;        // gosub_expr
  t.handler[0x243] = GosubTable;       // gosub_table
  t.handler[0x244] = GosubTextTable;   // gosub_text_table
  t.handler[0x247] = CallLib;          // call_lib
  t.handler[0x248] = LibLoaded;        // lib_loaded
  t.handler[0x249] = LoadLib;          // load_lib
  t.handler[0x24a] = FreeLib;          // free_lib
}
