#include "script/command_table.h"

void RegisterExecCommands(CommandTable&) {}
