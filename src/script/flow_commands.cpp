#include "script/command_table.h"

void RegisterFlowCommands(CommandTable&) {}
