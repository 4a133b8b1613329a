// extend02 (0x302): two searches for positive values over a run of
// variables; a sub-command byte after the header selects one.
#include <span>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

constexpr int kListPairs = 8;

// _find_positive: var result, expr n, var first, expr count. The number of
// the (n+1)-th variable from first on, below first + count, that holds a
// value above 0; -1 when there are fewer.
Flow CmdFindPositive(Engine& e) {
  const int32_t result = EvalVarRef(e);
  const int32_t n = EvalExpr(e);
  const int32_t first = EvalVarRef(e);
  const int32_t count = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  int64_t found = -1, seen = 0;
  for (int64_t i = first; i < int64_t{first} + count; ++i) {
    const int32_t v = GetVar(e, i);
    if (Faulted(e)) return Flow::kStop;
    if (v > 0 && seen++ == n) {
      found = i;
      break;
    }
  }
  SetVar(e, result, static_cast<int32_t>(found));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// _list_positive: expr start, var table, var base, expr count. The 16
// variables from table hold 8 (index, value) pairs, first all (-1, 0); then
// the variables base + start, base + start + 1, ... below base + count that
// hold a value above 0 fill them in order, index counting from start.
Flow CmdListPositive(Engine& e) {
  const int32_t start = EvalExpr(e);
  const int32_t table = EvalVarRef(e);
  const int32_t base = EvalVarRef(e);
  const int32_t count = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (!VarRangeValid(e, table, 2 * kListPairs)) return ScriptFault(e, kFaultVarNumber);
  for (int k = 0; k < kListPairs; ++k) {
    SetVar(e, int64_t{table} + 2 * k, -1);
    SetVar(e, int64_t{table} + 2 * k + 1, 0);
  }
  int filled = 0;
  for (int64_t i = start; i < count && filled < kListPairs; ++i) {
    const int32_t v = GetVar(e, int64_t{base} + i);
    if (Faulted(e)) return Flow::kStop;
    if (v <= 0) continue;
    SetVar(e, int64_t{table} + 2 * filled, static_cast<int32_t>(i));
    SetVar(e, int64_t{table} + 2 * filled + 1, v);
    ++filled;
  }
  return Flow::kNext;
}

Flow CmdExtend02(Engine& e) {
  StepHeader(e);
  const uint8_t sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  switch (sub) {
    case 0:
      return CmdFindPositive(e);
    case 1:
      return CmdListPositive(e);
    default:
      ErrorBox(e, "未定義命令です", kBoxOk | kBoxIconWarning);
      SkipRestOfInstruction(e);
      return Flow::kNext;
  }
}

constexpr CommandBinding kBindings[] = {{"extend02", CmdExtend02}};

}  // namespace

std::span<const CommandBinding> VarSearchCommandBindings() { return kBindings; }
