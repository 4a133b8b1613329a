// The VarTable as an array: indexed access, ArrayBase, ranges of variables
// (clear, fill, copy, swap), eval, compare_pairs and read_table.
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/var_access.h"

namespace {

int32_t Wrap(int64_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a)); }

bool More(const Engine& e) { return HasMoreOperands(e) && !Faulted(e); }

// array_get: ref v, expressions up to the end; v = VarTable[their sum].
Flow CmdArrayGet(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  int32_t sum = 0;
  while (More(e)) sum = Wrap(static_cast<int64_t>(sum) + EvalExpr(e));
  if (Faulted(e) || !VarValid(e, sum)) return Flow::kStop;
  SetVar(e, v, GetVar(e, sum));
  return Flow::kNext;
}

// array_set: expressions up to the end; VarTable[sum of all but the last] =
// the last (one expression: variable 0 gets it; none: variable 0 = 0).
Flow CmdArraySet(Engine& e) {
  StepHeader(e);
  int32_t sum = 0;
  int32_t last = 0;
  bool have = false;
  while (More(e)) {
    const int32_t value = EvalExpr(e);
    if (have) sum = Wrap(static_cast<int64_t>(sum) + last);
    last = value;
    have = true;
  }
  if (Faulted(e) || !VarValid(e, sum)) return Flow::kStop;
  SetVar(e, sum, last);
  return Flow::kNext;
}

// set_array_base: expr n, ref v. The area is checked where it is used, as
// the start-up defaults may lie beyond a small table.
Flow CmdSetArrayBase(Engine& e) {
  StepHeader(e);
  const int32_t n = EvalExpr(e);
  const int32_t v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  int32_t* entry = ArrayBaseEntry(e, n);
  if (!entry) return Flow::kStop;
  *entry = v;
  return Flow::kNext;
}

// get_array_base: ref v, expr n.
Flow CmdGetArrayBase(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const int32_t n = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const int32_t* entry = ArrayBaseEntry(e, n);
  if (!entry) return Flow::kStop;
  SetVar(e, v, *entry);
  return Flow::kNext;
}

// clear_vars: ref first, ref last, in either order.
Flow CmdClearVars(Engine& e) {
  StepHeader(e);
  int64_t first = EvalVarRef(e);
  int64_t last = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  if (first > last) std::swap(first, last);
  if (!VarValid(e, first) || !VarValid(e, last)) return Flow::kStop;
  std::memset(&e.script.vars.table[first], 0, static_cast<size_t>(last - first + 1) * 4);
  return Flow::kNext;
}

// fill_vars: ref v, expr count, [expr value = 0], [expr step = 1].
Flow CmdFillVars(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const int32_t count = EvalExpr(e);
  const int32_t value = More(e) ? EvalExpr(e) : 0;
  const int32_t step = More(e) ? EvalExpr(e) : 1;
  if (Faulted(e)) return Flow::kStop;
  if (count <= 0) return Flow::kNext;
  if (!VarSpanValid(e, v, count, step)) return Flow::kStop;
  // A step of 0 writes one variable, however large the count.
  const int64_t n = step == 0 ? 1 : count;
  for (int64_t k = 0; k < n; ++k) e.script.vars.table[v + k * step] = value;
  return Flow::kNext;
}

// copy_vars: ref src, ref dst, expr count, [expr src step = 1],
// [expr dst step = src step]. One variable at a time in order, so
// overlapping ranges behave as they always have (a forward copy repeats).
Flow CmdCopyVars(Engine& e) {
  StepHeader(e);
  const int32_t src = EvalVarRef(e);
  const int32_t dst = EvalVarRef(e);
  const int32_t count = EvalExpr(e);
  const int32_t src_step = More(e) ? EvalExpr(e) : 1;
  const int32_t dst_step = More(e) ? EvalExpr(e) : src_step;
  if (Faulted(e)) return Flow::kStop;
  if (count <= 0) return Flow::kNext;
  if (!VarSpanValid(e, src, count, src_step) || !VarSpanValid(e, dst, count, dst_step)) return Flow::kStop;
  std::vector<int32_t>& t = e.script.vars.table;
  const int64_t n = (src_step == 0 && dst_step == 0) ? 1 : count;
  for (int64_t k = 0; k < n; ++k) t[dst + k * dst_step] = t[src + k * src_step];
  return Flow::kNext;
}

// swap_vars: ref a, ref b.
Flow CmdSwapVars(Engine& e) {
  StepHeader(e);
  const int32_t a = EvalVarRef(e);
  const int32_t b = EvalVarRef(e);
  if (Faulted(e) || !VarValid(e, a) || !VarValid(e, b)) return Flow::kStop;
  std::swap(e.script.vars.table[a], e.script.vars.table[b]);
  return Flow::kNext;
}

// eval: expressions up to the end, for their assignments.
Flow CmdEval(Engine& e) {
  StepHeader(e);
  while (More(e)) EvalExpr(e);
  return Flow::kNext;
}

// compare_pairs: ref v, pairs (x, y) up to the end; the first unequal pair
// decides and the rest is not evaluated.
Flow CmdComparePairs(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  int32_t result = 0;
  while (More(e)) {
    const int32_t x = EvalExpr(e);
    const int32_t y = EvalExpr(e);
    if (Faulted(e)) return Flow::kStop;
    if (x != y) {
      result = x > y ? 1 : -1;
      SkipRestOfInstruction(e);
      break;
    }
  }
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, result);
  return Flow::kNext;
}

// read_table: ref v, word table offset, index expressions up to the end;
// v = the word at table offset + 4 * (sum of the indices) of the current text.
Flow CmdReadTable(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const uint32_t table = ReadWordOperand(e);
  int32_t sum = 0;
  while (More(e)) sum = Wrap(static_cast<int64_t>(sum) + EvalExpr(e));
  if (Faulted(e)) return Flow::kStop;
  const ExecState& x = e.script.exec;
  const int64_t at = static_cast<int64_t>(table) + 4 * static_cast<int64_t>(sum);
  if (!x.base || at < 0 || at > static_cast<int64_t>(x.size) - 4) return ScriptFault(e, kFaultTable);
  const uint32_t word = Le32(TextBytes(x), static_cast<uint64_t>(at));
  SetVar(e, v, static_cast<int32_t>(word));
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"read_table", CmdReadTable},        {"array_get", CmdArrayGet},          {"array_set", CmdArraySet},
    {"set_array_base", CmdSetArrayBase}, {"get_array_base", CmdGetArrayBase}, {"clear_vars", CmdClearVars},
    {"fill_vars", CmdFillVars},          {"copy_vars", CmdCopyVars},          {"eval", CmdEval},
    {"swap_vars", CmdSwapVars},          {"compare_pairs", CmdComparePairs},
};

}  // namespace

std::span<const CommandBinding> VarArrayBindings() { return kBindings; }
