// Checked access for the variable commands: the byte view of the VarTable,
// string variables located through ArrayBase, and ranges of variables.
// Every check that fails faults the instruction (ScriptFault) and returns
// false; the handler then returns kStop without writing anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "script/command_table.h"
#include "script/fault.h"

struct Engine;

// The VarTable as bytes: variable v is bytes 4v .. 4v + 3, low byte first.
uint8_t* TableBytes(Engine& e);
int64_t TableByteCount(const Engine& e);

// ArrayBase entry n (0-1023); a bad n faults and reads as nullptr.
int32_t* ArrayBaseEntry(Engine& e, int64_t n);

// The first byte of string variable sv; faults when sv or its area is
// outside the tables.
bool StrVarStart(Engine& e, int32_t sv, int64_t* addr);
// The byte address of (sv, off) with `width` bytes from there inside the
// table (width 0: the address itself must be inside).
bool StrVarBytes(Engine& e, int32_t sv, int32_t off, int64_t width, int64_t* addr);
// Checks that `width` bytes from addr lie inside the table.
bool TableBytesFit(Engine& e, int64_t addr, int64_t width);
// Length of the string at addr: up to its NUL or the end of the table.
size_t TableStrLen(Engine& e, int64_t addr);

// Checks that variables first .. first + (count - 1) * step lie inside the
// table (count > 0).
bool VarSpanValid(Engine& e, int64_t first, int64_t count, int64_t step);
// A single variable number inside the table.
bool VarValid(Engine& e, int64_t n);

// Fault texts of the variable commands (a variable number outside the
// table uses the readers' kFaultVarNumber).
extern const char* const kFaultStrVar;
extern const char* const kFaultStrSpace;
extern const char* const kFaultTable;
