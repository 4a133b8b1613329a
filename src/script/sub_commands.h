// Libraries-in-commands: an opcode whose first operand byte picks a
// sub-command, each bound by the name the command names table gives it.
#pragma once

#include <span>

#include "script/command_table.h"

struct SubCommandRow {
  const char* name;
  CommandHandler handler;
};

// Steps over the header, reads the sub-command byte and runs its row; a
// number without a row shows the library's own message (UTF-8) and skips
// the rest of the instruction.
Flow RunSubCommand(Engine& e, std::span<const SubCommandRow> rows, const char* undefined);
