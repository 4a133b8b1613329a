#include "script/command_table.h"

void RegisterGeneralCommands(CommandTable&) {}
