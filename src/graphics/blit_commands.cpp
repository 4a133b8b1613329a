#include "script/command_table.h"

void RegisterBlitCommands(CommandTable&) {}
