/*
 * Turns variable numbers and string variables into checked positions in the variable table. An
 * ArrayBase entry holds a variable number, which times 4 gives a byte address; TableBytesFit then
 * checks that address and the width wanted.
 */
#include "script/var_access.h"

#include <bit>
#include <cstring>

#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/variables.h"

static_assert(std::endian::native == std::endian::little,
              "the byte view of the variables is little-endian, like the saved games");

const char* const kFaultStrVar = "文字列変数の番号が範囲外です";
const char* const kFaultStrSpace = "文字列が変数領域の外にはみ出します";
const char* const kFaultTable = "テーブルの参照がテキストの外を指しています";

uint8_t* TableBytes(Engine& e) { return VarBytes(e.script.vars); }

int64_t TableByteCount(const Engine& e) { return VarByteCount(e.script.vars); }

int32_t* ArrayBaseEntry(Engine& e, int64_t n) {
  if (n < 0 || n >= kArrayBaseEntries) {
    ScriptFault(e, kFaultStrVar);
    return nullptr;
  }
  return &e.script.vars.array_base[static_cast<size_t>(n)];
}

bool TableBytesFit(Engine& e, int64_t addr, int64_t width) {
  const int64_t bytes = TableByteCount(e);
  // Comparing width with bytes - addr avoids overflow in a sum. The last test rejects an address
  // exactly at the end when the width is 0.
  if (addr < 0 || width < 0 || addr > bytes || width > bytes - addr || (width == 0 && addr >= bytes)) {
    ScriptFault(e, kFaultStrSpace);
    return false;
  }
  return true;
}

bool StrVarStart(Engine& e, int32_t sv, int64_t* addr) {
  const int32_t* base = ArrayBaseEntry(e, sv);
  if (!base) return false;
  *addr = static_cast<int64_t>(*base) * 4;
  return TableBytesFit(e, *addr, 0);
}

// With base 100, off 3 and width 2, the bytes checked are 403 and 404. A negative off is fine
// while the address stays inside the table.
bool StrVarBytes(Engine& e, int32_t sv, int32_t off, int64_t width, int64_t* addr) {
  const int32_t* base = ArrayBaseEntry(e, sv);
  if (!base) return false;
  *addr = static_cast<int64_t>(*base) * 4 + off;
  return TableBytesFit(e, *addr, width);
}

// Raises no fault: an address outside the table simply has length 0.
size_t TableStrLen(Engine& e, int64_t addr) {
  const int64_t bytes = TableByteCount(e);
  if (addr < 0 || addr >= bytes) return 0;
  const uint8_t* p = TableBytes(e) + addr;
  const void* nul = std::memchr(p, 0, static_cast<size_t>(bytes - addr));
  return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - p) : static_cast<size_t>(bytes - addr);
}

bool VarValid(Engine& e, int64_t n) {
  if (n < 0 || n >= static_cast<int64_t>(e.script.vars.table.size())) {
    ScriptFault(e, kFaultVarNumber);
    return false;
  }
  return true;
}

bool VarSpanValid(Engine& e, int64_t first, int64_t count, int64_t step) {
  // The span is linear, so its two ends decide.
  return VarValid(e, first) && VarValid(e, first + (count - 1) * step);
}
