// The file search of the file/time library and find_file: a DOS pattern
// over one directory of the game's world, the overlay's entries and the
// game's merged.
#pragma once

#include <string>
#include <vector>

#include "platform/files/file_system.h"

struct Engine;

// The entries of the pattern's directory that match its last component
// (at most kMaxSearchEntries); false when the directory does not exist.
bool MatchPattern(Engine& e, const char* pattern, std::vector<DirEntry>* out);
// Ends any earlier search and starts one; true when a first entry was found.
bool FindFirst(Engine& e, const char* pattern);
// The next entry; at the end the search is closed and false returned.
bool FindNext(Engine& e);
void FindClose(Engine& e);
// The engine reset ends the search.
void ResetFileSearch(Engine& e);
// The Win32 attribute bits of an entry: directory 0x10 or archive 0x20,
// read-only 0x01, hidden 0x02 for a name that begins with a dot.
int32_t FileAttributes(const DirEntry& d);
