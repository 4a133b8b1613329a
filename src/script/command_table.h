// The command table: one handler per 16-bit opcode 0x000-0xFFF.
#pragma once

#include <cstdint>

#include "script/flow.h"

struct Engine;

// A command handler: reads its operands through the script pointer and
// says how the slice goes on.
using CommandHandler = Flow (*)(Engine&);

constexpr int kCommandCount = 4096;

struct CommandTable {
  CommandHandler handler[kCommandCount] = {};
};

// Fills every entry with UndefinedCommand, then lets each group of commands
// register its handlers. Called once before the first script runs.
void InitCommandTable(Engine& e);
Flow UndefinedCommand(Engine& e);

// Registration of each group of commands (one function per group, defined
// beside its handlers). InitCommandTable calls them in this order.
void RegisterExecCommands(CommandTable& t);     // end, end_of_text, continuous_*
void RegisterFlowCommands(CommandTable& t);     // control flow
void RegisterVarCommands(CommandTable& t);      // variable and arithmetic commands
void RegisterCallCommands(CommandTable& t);     // script files, calls, SocStack
void RegisterEventCommands(CommandTable& t);    // events and input
void RegisterGeneralCommands(CommandTable& t);  // general commands
void RegisterArchiveCommands(CommandTable& t);  // open_archive, close_archive
void RegisterSaveCommands(CommandTable& t);     // save games and registry
void RegisterWindowCommands(CommandTable& t);   // display windows and surfaces
void RegisterPaletteCommands(CommandTable& t);  // palettes
void RegisterBlitCommands(CommandTable& t);     // blit family
void RegisterMediaCommands(CommandTable& t);    // sound slots, MIDI, CD audio, the mixer library
