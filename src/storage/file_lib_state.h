// State of the file/time library and the copies: the file search, the text
// of _text_load and the metered copy in progress.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files/cp932_names.h"
#include "platform/files/file_system.h"
#include "storage/text_lines.h"

// A search lists at most this many entries; the rest of a huge directory
// is never seen.
constexpr size_t kMaxSearchEntries = 65536;

// The one search of _find_first/_find_next: the matching entries, listed
// when the search starts, and the one found last.
struct FileSearch {
  bool open = false;
  std::vector<DirEntry> entries;
  size_t next = 0;
  bool has_found = false;
  DirEntry found;
};

// InitCopyFileMeter's copy, one chunk per engine step in kMeterCopy.
struct CopyMeterState {
  bool active = false;
  int source = kInvalidFile;
  int dest = kInvalidFile;  // a created file: it replaces the target only when complete
  char source_name[kNameBuffer] = {};
  char dest_name[kNameBuffer] = {};
  std::vector<uint8_t> chunk;
  int64_t total = 0, remaining = 0;
  int32_t src_win = 0, src_x = 0, src_y = 0, width = 0, height = 0;
  int32_t dst_win = 0, dst_x = 0, dst_y = 0;
  bool messages = true;     // no result variable: failures show their boxes
  int32_t result_var = -2;  // -2: none
};

struct FileLibState {
  FileSearch search;
  TextLines text;  // TextLines; no lines until _text_load
  CopyMeterState meter;
};

struct Engine;

// The engine reset: the search ends, a copy in progress is abandoned (its
// target untouched), the text stays.
void ResetFileLib(Engine& e);
