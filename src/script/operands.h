// Operand readers: each reads at the script pointer and advances it. A read
// that would leave the instruction or the text, or names a variable outside
// the table, faults the instruction (ScriptFault) and returns 0 / an empty
// string.
#pragma once

#include <cstdint>

#include "runtime/engine.h"
#include "script/flow.h"

int32_t EvalExpr(Engine& e);                 // an expression's value
int32_t EvalVarRef(Engine& e);               // the variable an expression names, or -1
const char* ReadStrOperand(Engine& e);       // NUL-terminated string inside the text
inline uint32_t ReadWordOperand(Engine& e);  // 4 bytes little-endian
inline uint8_t ReadByteOperand(Engine& e);   // 1 byte

// Whether the current instruction has bytes left after the script pointer:
// the test for optional trailing operands.
bool HasMoreOperands(const Engine& e);
// Moves the script pointer to the end of the current instruction.
void SkipRestOfInstruction(Engine& e);

// Checked variable access: a number outside the table faults and reads 0.
int32_t GetVar(Engine& e, int64_t n);
void SetVar(Engine& e, int64_t n, int32_t value);
// Whether variables first .. first + count - 1 all lie inside the table.
bool VarRangeValid(const Engine& e, int64_t first, int64_t count);

// Writers of the self-patching block commands: store at the script pointer
// and advance it, inside the current instruction. PatchByteAt stores through
// a position the caller holds and advances that position; it stays inside
// the instruction [start, end) it is given.
void PatchWordOperand(Engine& e, uint32_t value);
void PatchByteOperand(Engine& e, uint8_t value);
void PatchByteAt(Engine& e, uint32_t& pos, uint32_t end, uint8_t value);

// Reads or writes a 32-bit word at `pos` of the current text when
// pos .. pos + 3 lies inside [pos, end); faults otherwise.
uint32_t ReadWordAt(Engine& e, uint32_t pos, uint32_t end);
void WriteWordAt(Engine& e, uint32_t pos, uint32_t end, uint32_t value);

// Continues execution at `offset` of the current text. An offset that leaves
// no room for an instruction header faults ("script の範囲外を指しています").
// Returns kNext, or kStop after a fault.
inline Flow JumpTo(Engine& e, int64_t offset);

// Evaluates the expression at `pos` of an instruction that ends at `end`,
// as the scanners do for instructions they pass over. Leaves the script
// pointer after the expression and restores the current instruction's end.
int32_t EvalExprAt(Engine& e, uint32_t pos, uint32_t end);

// Fault texts shared by the readers and the block commands.
extern const char* const kFaultOperand;    // an operand runs past its instruction
extern const char* const kFaultVarNumber;  // a variable outside the VarTable
extern const char* const kFaultJump;       // a position outside the text
extern const char* const kFaultInstrSize;  // a header whose size is impossible

// The readers every instruction uses are inline; their fault paths are not.
Flow OperandOverrun(Engine& e);
Flow JumpFault(Engine& e);

// Every handler first steps over its instruction's 4-byte header.
inline void StepHeader(Engine& e) { e.script.exec.pc = e.script.exec.instr + 4; }

inline uint32_t ReadWordOperand(Engine& e) {
  ExecState& x = e.script.exec;
  const uint32_t end = x.end < x.size ? x.end : x.size;
  if (x.pc > end || end - x.pc < 4) [[unlikely]] {
    OperandOverrun(e);
    return 0;
  }
  const uint32_t w = Le32(LeBytes<4>(TextBytes(x), x.pc));
  x.pc += 4;
  return w;
}

inline uint8_t ReadByteOperand(Engine& e) {
  ExecState& x = e.script.exec;
  const uint32_t end = x.end < x.size ? x.end : x.size;
  if (x.pc >= end) [[unlikely]] {
    OperandOverrun(e);
    return 0;
  }
  return x.base[x.pc++];
}

inline Flow JumpTo(Engine& e, int64_t offset) {
  ExecState& x = e.script.exec;
  if (offset < 0 || x.size < 4 || offset > int64_t{x.size} - 4) [[unlikely]]
    return JumpFault(e);
  x.pc = static_cast<uint32_t>(offset);
  return Flow::kNext;
}
