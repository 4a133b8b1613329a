#include "script/command_table.h"

void RegisterCallCommands(CommandTable&) {}
