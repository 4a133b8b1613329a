// Jumps to offsets of the current text, and labels.
#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/flow_scan.h"
#include "script/operands.h"

namespace {

// goto (0x21a)
Flow CmdGoto(Engine& e) {
  StepHeader(e);
  uint32_t offset = ReadWordOperand(e);
  if (Faulted(e)) return Flow::kStop;
  return JumpTo(e, offset);
}

// goto_expr (0x240)
Flow CmdGotoExpr(Engine& e) {
  StepHeader(e);
  int32_t offset = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return JumpTo(e, offset);
}

// goto_table (0x242): index, then the table of offsets up to the end of the
// instruction. An index outside that table would read other instructions'
// bytes as an offset.
Flow CmdGotoTable(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  int32_t index = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const uint32_t table = x.pc;
  const int64_t entries = (int64_t{x.end} - table) / 4;
  if (index < 0 || index >= entries) return ScriptFault(e, "goto_table の index が表の範囲外です");
  uint32_t offset = ReadWordAt(e, table + 4 * static_cast<uint32_t>(index), x.end);
  if (Faulted(e)) return Flow::kStop;
  return JumpTo(e, offset);
}

// goto_if (0x24e), goto_unless (0x24f)
Flow CmdGotoIf(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  uint32_t offset = ReadWordOperand(e);
  int32_t cond = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  bool jump = x.opcode == kOpGotoIf ? cond != 0 : cond == 0;
  return jump ? JumpTo(e, offset) : Flow::kNext;
}

// label (0x245): its value only matters to find_label.
Flow CmdLabel(Engine& e) {
  StepHeader(e);
  EvalExpr(e);
  return Flow::kNext;
}

// find_label (0x246): the offset of the first later label with the value,
// or -1 when end_of_text comes first.
Flow CmdFindLabel(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  int32_t result_var = EvalVarRef(e);
  int32_t wanted = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const uint32_t resume = x.pc;
  int32_t found = -1;
  uint32_t pos = x.end;
  for (;;) {
    InstrHeader h;
    if (!ReadHeader(e, pos, "find_label: script に end_of_text がありません", &h)) return Flow::kStop;
    if (h.opcode == kOpEndOfText) break;
    if (h.opcode == kOpLabel) {
      int32_t v = EvalExprAt(e, h.at + 4, h.next());
      if (Faulted(e)) return Flow::kStop;
      if (v == wanted) {
        found = static_cast<int32_t>(h.at);
        break;
      }
    }
    pos = h.next();
  }
  x.pc = resume;
  SetVar(e, result_var, found);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"goto", CmdGoto},          {"goto_expr", CmdGotoExpr},   {"goto_table", CmdGotoTable},
    {"label", CmdLabel},        {"find_label", CmdFindLabel}, {"goto_if", CmdGotoIf},
    {"goto_unless", CmdGotoIf},
};

}  // namespace

std::span<const CommandBinding> JumpCommandBindings() { return kBindings; }
