#include "script/command_table.h"

void RegisterArchiveCommands(CommandTable&) {}
