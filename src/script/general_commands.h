// The groups of the general commands, registered by RegisterGeneralCommands.
#pragma once

struct CommandTable;

// Zoom, display state and the display-window utilities.
void RegisterGeneralWindowCommands(CommandTable& t);
// The message box, the pointer, keys, other windows and system values.
void RegisterGeneralSystemCommands(CommandTable& t);
