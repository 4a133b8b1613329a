#include "script/command_table.h"

void RegisterPaletteCommands(CommandTable&) {}
