#include "script/command_table.h"

void RegisterWindowCommands(CommandTable&) {}
