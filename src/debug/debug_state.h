// State of the debug subsystem: the four monitors (the log, the file
// monitor, the variable editor, the window monitor), which of them are open,
// where each is scrolled and what it is filtered by, and the log's store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum MonitorId : int32_t { kDebWin = 0, kFileWin = 1, kRegWin = 2, kWinWin = 3, kMonitorCount = 4 };

constexpr int32_t kLogLines = 1024;
constexpr size_t kLogStoreBytes = 131072;
constexpr size_t kMonitorFilterBytes = 64;

// The log's lines: NUL-terminated texts packed into one store, found by
// their offsets. Allocated when the log window opens, freed when it closes.
struct LogStore {
  std::vector<char> text;  // kLogStoreBytes while open, empty while closed
  uint32_t offset[kLogLines] = {};
  int32_t count = 0;
  size_t used = 0;
};

struct MonitorView {
  bool open = false;
  int32_t top = 0;                        // first line shown
  int32_t left = 0;                       // first character column shown
  char filter[kMonitorFilterBytes] = {};  // CP932; only lines containing it are listed
};

struct DebugState {
  LogStore log;
  MonitorView view[kMonitorCount];
};
