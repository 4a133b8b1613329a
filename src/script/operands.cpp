/*
 * Reads, skips and patches the operands of the running instruction, and guards access to the
 * variable table. The operand readers and writers share the script pointer pc and the limit
 * OperandEnd, the smaller of instruction end and text size. A failed check raises a script fault
 * and yields a harmless value, so callers test for the fault before they use results. The ...At
 * functions take an explicit position and end instead.
 */
#include "script/operands.h"

#include <cstring>

#include "runtime/engine.h"
#include "script/expression.h"
#include "script/fault.h"

// A const at namespace scope is private to its file by default; the extern declarations in the
// header included above make these four visible elsewhere.
const char* const kFaultOperand = "命令の終わりを越えて operand を読もうとしました";
const char* const kFaultVarNumber = "変数の番号が範囲外です";
const char* const kFaultJump = "script の範囲外を指しています";
const char* const kFaultInstrSize = "命令の size が異常です";

namespace {

// The end of what the current instruction's operands may occupy.
uint32_t OperandEnd(const ExecState& x) { return x.end < x.size ? x.end : x.size; }

// Whether n bytes from the script pointer belong to the current instruction.
bool Room(const ExecState& x, uint32_t n) {
  uint32_t end = OperandEnd(x);
  // The first test must come first: with pc past end, the unsigned difference would wrap to a huge
  // number and pass.
  return x.pc <= end && end - x.pc >= n;
}

void Overrun(Engine& e) {
  ScriptFault(e, kFaultOperand);
  // Moving pc to the end makes HasMoreOperands false, so a loop that reads trailing operands stops
  // after the fault.
  e.script.exec.pc = OperandEnd(e.script.exec);
}

void StoreWord(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

int32_t EvalExpr(Engine& e) { return Evaluate(e).value; }

int32_t EvalVarRef(Engine& e) { return Evaluate(e).ref; }

const char* ReadStrOperand(Engine& e) {
  ExecState& x = e.script.exec;
  if (Room(x, 1)) {
    const uint8_t* start = x.base + x.pc;
    const void* nul = std::memchr(start, 0, OperandEnd(x) - x.pc);
    if (nul) {
      // Steps over the NUL too: "AB" at pc 10 has its NUL at 12 and leaves pc at 13. The result
      // points into the script text, not at a copy.
      x.pc += static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - start) + 1;
      return reinterpret_cast<const char*>(start);
    }
  }
  Overrun(e);
  return "";
}

Flow OperandOverrun(Engine& e) {
  Overrun(e);
  return Flow::kStop;
}

Flow JumpFault(Engine& e) { return ScriptFault(e, kFaultJump); }

bool HasMoreOperands(const Engine& e) {
  const ExecState& x = e.script.exec;
  return x.pc < OperandEnd(x);
}

void SkipRestOfInstruction(Engine& e) {
  ExecState& x = e.script.exec;
  x.pc = OperandEnd(x);
}

// The 0 returned on a fault looks like a stored 0; only the fault state tells them apart. A
// reference of -1 from EvalVarRef is caught here as well.
int32_t GetVar(Engine& e, int64_t n) {
  std::vector<int32_t>& t = e.script.vars.table;
  if (n < 0 || n >= static_cast<int64_t>(t.size())) {
    ScriptFault(e, kFaultVarNumber);
    return 0;
  }
  return t[static_cast<size_t>(n)];
}

void SetVar(Engine& e, int64_t n, int32_t value) {
  std::vector<int32_t>& t = e.script.vars.table;
  if (n < 0 || n >= static_cast<int64_t>(t.size())) {
    ScriptFault(e, kFaultVarNumber);
    return;
  }
  t[static_cast<size_t>(n)] = value;
}

bool VarRangeValid(const Engine& e, int64_t first, int64_t count) {
  int64_t size = static_cast<int64_t>(e.script.vars.table.size());
  // Subtracting avoids overflow in first + count. In a table of 100, first 98 allows a count of 2
  // but not 3, and first 100 allows only 0. No fault is raised.
  return first >= 0 && count >= 0 && first <= size && count <= size - first;
}

void PatchWordOperand(Engine& e, uint32_t value) {
  ExecState& x = e.script.exec;
  if (!Room(x, 4)) {
    Overrun(e);
    return;
  }
  // Overwrites the loaded text itself, so a later run of this instruction reads the new value.
  StoreWord(x.base + x.pc, value);
  x.pc += 4;
}

void PatchByteOperand(Engine& e, uint8_t value) {
  ExecState& x = e.script.exec;
  if (!Room(x, 1)) {
    Overrun(e);
    return;
  }
  x.base[x.pc++] = value;
}

void PatchByteAt(Engine& e, uint32_t& pos, uint32_t end, uint8_t value) {
  ExecState& x = e.script.exec;
  if (end > x.size) end = x.size;
  // On a fault pos stays where it was, and the script pointer is not touched in either case.
  if (pos >= end) {
    ScriptFault(e, kFaultOperand);
    return;
  }
  x.base[pos++] = value;
}

uint32_t ReadWordAt(Engine& e, uint32_t pos, uint32_t end) {
  ExecState& x = e.script.exec;
  if (end > x.size) end = x.size;
  if (pos > end || end - pos < 4) {
    ScriptFault(e, kFaultOperand);
    return 0;
  }
  return Le32(TextBytes(x), pos);
}

void WriteWordAt(Engine& e, uint32_t pos, uint32_t end, uint32_t value) {
  ExecState& x = e.script.exec;
  if (end > x.size) end = x.size;
  if (pos > end || end - pos < 4) {
    ScriptFault(e, kFaultOperand);
    return;
  }
  StoreWord(x.base + pos, value);
}

int32_t EvalExprAt(Engine& e, uint32_t pos, uint32_t end) {
  ExecState& x = e.script.exec;
  uint32_t saved = x.end;
  x.pc = pos;
  // The operand readers take their limit from x.end, so it must be that of the passed-over
  // instruction while the expression is evaluated.
  x.end = end;
  int32_t v = Evaluate(e).value;
  x.end = saved;
  return v;
}
