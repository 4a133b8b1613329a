// Registration of the variable and arithmetic commands: each group file
// holds its own table of rows (opcode, name, handler).
#include "script/command_table.h"
#include "script/var_access.h"

void RegisterVarCommands(CommandTable& t) {
  for (auto rows :
       {VarArithmeticRows(), VarArrayRows(), VarByteRows(), VarRandomRows(), VarCharRows(), VarStringRows()})
    for (const VarCommandRow& row : rows) t.handler[row.opcode] = row.handler;
}
