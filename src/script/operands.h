// Operand readers: each reads at the script pointer and advances it. A read
// that would leave the instruction or the text, or names a variable outside
// the table, faults the instruction (ScriptFault) and returns 0 / an empty
// string.
#pragma once

#include <cstdint>

struct Engine;

int32_t EvalExpr(Engine& e);            // an expression's value
int32_t EvalVarRef(Engine& e);          // the variable an expression names, or -1
const char* ReadStrOperand(Engine& e);  // NUL-terminated string inside the text
uint32_t ReadWordOperand(Engine& e);    // 4 bytes little-endian
uint8_t ReadByteOperand(Engine& e);     // 1 byte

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
