/*
 * Lists a directory once and keeps the matches in the engine's FileSearch, so later steps walk
 * that snapshot and do not see files created since. FindFirst fills the list through MatchPattern
 * and takes its first entry by way of FindNext, which closes the search when the list runs out.
 */
#include "storage/file_search.h"

#include <string_view>

#include "platform/files/cp932_names.h"
#include "platform/files/sandbox_path.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

bool MatchPattern(Engine& e, const char* pattern, std::vector<DirEntry>* out) {
  out->clear();
  std::string_view p = pattern;
  size_t cut = FindLastBackslash(p);
  std::string dir, name;
  if (cut != std::string_view::npos) {
    dir = std::string(p.substr(0, cut + 1));
    name = std::string(p.substr(cut + 1));
  } else if (p.size() >= 2 && p[1] == ':') {
    // "C:*.DAT" has a drive but no backslash: it lists "C:\" with the pattern "*.DAT".
    dir = std::string(p.substr(0, 2)) + "\\";
    name = std::string(p.substr(2));
  } else {
    name = std::string(p);
  }
  // A pattern that ends in a backslash, or is empty, names nothing to match and fails before the
  // directory is listed.
  if (name.empty()) return false;
  std::vector<DirEntry> all;
  if (!Files(e).List(dir, &all)) return false;
  for (DirEntry& d : all) {
    if (out->size() >= kMaxSearchEntries) break;
    if (DosWildcardMatch(name, d.name)) out->push_back(std::move(d));
  }
  return true;
}

// The last entry found stays readable after the search has ended.
void FindClose(Engine& e) {
  FileSearch& s = e.storage.file_lib.search;
  s.open = false;
  s.entries.clear();
  s.entries.shrink_to_fit();
  s.next = 0;
}

// Unlike FindClose, this also forgets the entry found last.
void ResetFileSearch(Engine& e) { e.storage.file_lib.search = FileSearch{}; }

bool FindNext(Engine& e) {
  FileSearch& s = e.storage.file_lib.search;
  if (!s.open || s.next >= s.entries.size()) {
    FindClose(e);
    return false;
  }
  s.found = s.entries[s.next++];
  s.has_found = true;
  return true;
}

bool FindFirst(Engine& e, const char* pattern) {
  FindClose(e);
  FileSearch& s = e.storage.file_lib.search;
  if (!MatchPattern(e, pattern, &s.entries) || s.entries.empty()) {
    FindClose(e);
    return false;
  }
  s.open = true;
  return FindNext(e);
}

int32_t FileAttributes(const DirEntry& d) {
  int32_t a = d.info.directory ? 0x10 : 0x20;
  if (d.info.read_only) a |= 0x01;
  if (!d.name.empty() && d.name[0] == '.') a |= 0x02;
  return a;
}
