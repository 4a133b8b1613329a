#include "script/command_table.h"

void RegisterSaveCommands(CommandTable&) {}
