/*
 * Dispatches a sub-command in two steps: opcode and sub number give a name, and the name selects
 * the row to run.
 */
#include "script/sub_commands.h"

#include <cstring>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_info.h"
#include "script/fault.h"
#include "script/operands.h"

Flow RunSubCommand(Engine& e, std::span<const SubCommandRow> rows, const char* undefined) {
  StepHeader(e);
  int sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  if (const CommandInfo* c = FindCommand(static_cast<uint16_t>(e.script.exec.opcode), sub))
    for (const SubCommandRow& row : rows)
      if (std::strcmp(row.name, c->name) == 0) return row.handler(e);
  // Reached both when the number is unknown and when its name has no row; the script then
  // continues at the next instruction.
  ErrorBox(e, undefined, kBoxOk | kBoxIconWarning);
  e.script.exec.pc = e.script.exec.instr + e.script.exec.isize;
  return Flow::kNext;
}
