/*
 * Keeps the game's own current directory as a string in e.storage.current_dir, without a closing
 * backslash; empty means the root of the game drive. SetCurrentDir builds a full path, resolves
 * its components, checks that the directory exists and only then stores it. Files passes the
 * stored string on to the file system at its next call.
 */
#include "storage/current_dir.h"

#include <vector>

#include "platform/files/cp932_names.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

std::string CurrentDirName(const Engine& e) {
  const std::string& c = e.storage.current_dir;
  if (c.empty()) return std::string(1, e.storage.game_drive) + ":\\";
  return c + "\\";
}

bool SetCurrentDir(Engine& e, const char* dir) {
  std::string d = dir;
  std::string full;
  if (d.size() >= 2 && d[1] == ':') {
    full = d;
  } else if (!d.empty() && (d[0] == '\\' || d[0] == '/')) {
    full = std::string(1, e.storage.game_drive) + ":" + d;
  } else {
    full = CurrentDirName(e) + d;
  }
  // The components, "." and ".." applied; nothing climbs above the root.
  char drive = static_cast<char>(full[0] & ~0x20);
  std::vector<std::string> comps;
  std::string cur;
  // i runs one past the end, so the last name is finished as if a separator followed it.
  for (size_t i = 2; i <= full.size(); ++i) {
    bool end = i == full.size();
    // The second byte of a CP932 character can be 0x5C, so both bytes are taken together and never
    // read as a separator.
    if (!end && IsCp932Lead(full[i]) && i + 1 < full.size()) {
      cur += full[i];
      cur += full[++i];
      continue;
    }
    if (!end && full[i] != '\\' && full[i] != '/') {
      cur += full[i];
      continue;
    }
    if (cur == "..") {
      if (comps.empty()) return false;
      comps.pop_back();
    } else if (!cur.empty() && cur != ".") {
      comps.push_back(cur);
    }
    cur.clear();
  }
  std::string rooted = std::string(1, drive) + ":";
  for (const std::string& c : comps) rooted += "\\" + c;
  if (rooted.size() >= kNameBuffer || !Files(e).DirExists(rooted + "\\")) return false;
  e.storage.current_dir = comps.empty() && drive == (e.storage.game_drive & ~0x20) ? std::string() : rooted;
  return true;
}
