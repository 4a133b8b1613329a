#include "script/command_table.h"
#include "script/events.h"

void ClearEventRequests(Engine&) {}

void RegisterEventCommands(CommandTable&) {}
