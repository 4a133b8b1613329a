#include "script/command_table.h"

void RegisterEventCommands(CommandTable&) {}
