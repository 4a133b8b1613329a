#include "script/command_table.h"

void RegisterVarCommands(CommandTable&) {}
