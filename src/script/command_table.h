// The command table: one handler per 16-bit opcode 0x000-0xFFF, bound by
// command name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "script/flow.h"

struct Engine;

// A command handler: reads its operands through the script pointer and
// says how the slice goes on.
using CommandHandler = Flow (*)(Engine&);

constexpr int kCommandCount = 4096;

struct CommandTable {
  CommandHandler handler[kCommandCount] = {};
};

// One row of a group's bind table: a command's name as the command names
// table spells it (or a library's name, for the handler that dispatches its
// sub-commands) and its handler. Handlers are named Cmd + the command's name
// in PascalCase (let_add: CmdLetAdd, _gosub_text: CmdGosubText, save_game2:
// CmdSaveGame2, mixer_lib: CmdMixerLib); a handler serving several commands
// is named after the first of them in the command names table.
struct CommandBinding {
  const char* name;
  CommandHandler handler;
};

// The bind table of each group of commands, defined beside its handlers.
std::span<const CommandBinding> ExecCommandBindings();           // end, end_of_text, continuous_*
std::span<const CommandBinding> FlowCommandBindings();           // blocks and loops
std::span<const CommandBinding> JumpCommandBindings();           // goto family, labels
std::span<const CommandBinding> VarArithmeticBindings();         // let family, divide
std::span<const CommandBinding> VarArrayBindings();              // arrays and ranges of variables
std::span<const CommandBinding> VarByteBindings();               // peek and poke
std::span<const CommandBinding> VarRandomBindings();             // random, seed_random
std::span<const CommandBinding> VarCharBindings();               // character classes
std::span<const CommandBinding> VarStringBindings();             // string variables
std::span<const CommandBinding> CallCommandBindings();           // script files, calls, SocStack
std::span<const CommandBinding> EventCommandBindings();          // events and input
std::span<const CommandBinding> GeneralCommandBindings();        // waits, time, flags
std::span<const CommandBinding> GeneralWindowCommandBindings();  // zoom, display-window utilities
std::span<const CommandBinding> GeneralSystemCommandBindings();  // message box, pointer, keys, metrics
std::span<const CommandBinding> HotAreaCommandBindings();        // hot areas
std::span<const CommandBinding> ArchiveCommandBindings();        // open_archive, close_archive
std::span<const CommandBinding> SaveCommandBindings();           // save games and registry
std::span<const CommandBinding> FileTimeCommandBindings();       // file_time_lib
std::span<const CommandBinding> CopyCommandBindings();           // CopyFileExp, InitCopyFileMeter
std::span<const CommandBinding> ProcessCommandBindings();        // run_program, set_drag_tolerance
std::span<const CommandBinding> DirCommandBindings();            // directories and files of the game's world
std::span<const CommandBinding> ShellCommandBindings();          // Program Manager, shortcuts, win.ini
std::span<const CommandBinding> DriveCommandBindings();          // drives and free space
std::span<const CommandBinding> SystemStatusCommandBindings();   // system_status_lib, uninstall_self
std::span<const CommandBinding> SystemLibCommandBindings();      // system_lib, mouse_lib
std::span<const CommandBinding> DisplayCommandBindings();        // display modes
std::span<const CommandBinding> WindowCommandBindings();         // display windows and surfaces
std::span<const CommandBinding> PaletteCommandBindings();        // palettes
std::span<const CommandBinding> BlitCommandBindings();           // blit family
std::span<const CommandBinding> PictureCommandBindings();        // picture loads
std::span<const CommandBinding> SpriteCommandBindings();         // chips and sprites
std::span<const CommandBinding> AnimeCommandBindings();          // animation slots
std::span<const CommandBinding> IconCommandBindings();           // icon_lib and its sub-commands
std::span<const CommandBinding> GrphLibCommandBindings();        // grph_lib and its sub-commands
std::span<const CommandBinding> GraphicsFileCommandBindings();   // save_grph, pattern and sprite files
std::span<const CommandBinding> EffectCommandBindings();         // extend00: screen effects
std::span<const CommandBinding> StatusPanelCommandBindings();    // extend01: the status panel
std::span<const CommandBinding> VarSearchCommandBindings();      // extend02: searches over variables
std::span<const CommandBinding> MediaCommandBindings();          // sound slots, MIDI, CD audio, the mixer library
std::span<const CommandBinding> DebugCommandBindings();          // debug_print, debug_print_value

struct CommandGroup {
  const char* name;
  std::span<const CommandBinding> (*bindings)();
};

// Every group, in the order InitCommandTable binds them: the one list of
// what the table runs.
std::span<const CommandGroup> AllCommandGroups();

// Fills every entry with UndefinedCommand, then binds each group's rows by
// name to their opcodes. A name the command names table does not know, a
// sub-command's name and a command bound twice are left out and described
// in `problems` (when given). Some opcodes stay undefined whatever a group
// binds.
void BindCommands(CommandTable& t, std::span<const CommandGroup> groups, std::vector<std::string>* problems);
// BindCommands of every group into the engine's table, the problems logged.
// Called once before the first script runs.
void InitCommandTable(Engine& e);
Flow UndefinedCommand(Engine& e);
