// State of the system subsystem: processes, directories, the shell
// integration and uninstall, and the system and mouse libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/cp932_names.h"

// Where the shell integration writes and how the engine is started again:
// start-up fills them from the environment and the player's command line;
// tests point them at temporary directories and stubs.
struct ShellPaths {
  std::string applications;              // the .desktop entries: $XDG_DATA_HOME/applications/qelbo
  std::string opener = "xdg-open";       // opens documents and addresses
  std::vector<std::string> engine_argv;  // a new engine on this game, with the player's options
  std::string engine_program;            // the player binary, for the Exec line of entries
};

// Names the system commands used last, for the file monitor.
struct SystemMonitorNames {
  char create_process1[kNameBuffer] = {};  // run_program's command line
  char create_process2[kNameBuffer] = {};  // and its directory
  char delete_file[kNameBuffer] = {};
};

struct SystemState {
  int32_t drag_dx = 3, drag_dy = 3;  // the drag tolerance of whole-window drags
  int32_t mmx_available = 1;         // MmxAvailable: kept for scripts; every copy is the same
  int32_t cursor_shown = 1;          // CursorShown
  ShellPaths shell;
  std::vector<int> children;  // programs started and not yet reaped
  std::string progman_group;  // the group the last CreateGroup or ShowGroup named
  // uninstall_self or _uninstall_exit ran: at shutdown the manifest's
  // entries are removed, and the writable directory when the player allows.
  int32_t uninstall_requested = 0;
  bool uninstall_removes_writable = false;
  SystemMonitorNames monitor;
};
