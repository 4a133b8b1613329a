/*
 * Adds and removes menu entries and keeps a manifest of them, so removal works from recorded names
 * and not from a search of the directory. Adding reads the manifest, records the file name if it
 * is new, and then writes the entry. Removing deletes the files of the matching lines and writes
 * back the lines that stay. The file name is derived from the key, so adding a key again replaces
 * its file.
 */
#include "system/desktop_entries.h"

#include <cstdio>
#include <cstring>

#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

namespace {

struct ManifestLine {
  std::string file;  // the entry's file name in the applications directory
  std::string key;
};

// A manifest that cannot be read gives an empty list, the same as having no entries.
std::vector<ManifestLine> ReadManifest(Engine& e) {
  std::vector<ManifestLine> out;
  std::vector<uint8_t> bytes;
  if (!Files(e).ReadHostFile(ManifestPath(e), &bytes)) return out;
  std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    at = nl + 1;
    // The key is all that follows the first tab, so it may hold tabs itself.
    size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    ManifestLine m{line.substr(0, tab), line.substr(tab + 1)};
    // Only names of our own making: no path can be smuggled in.
    if (m.file.empty() || m.file.find('/') != std::string::npos || m.file[0] == '.') continue;
    out.push_back(std::move(m));
  }
  return out;
}

bool WriteManifest(Engine& e, const std::vector<ManifestLine>& lines) {
  std::string text;
  for (const ManifestLine& m : lines) text += m.file + '\t' + m.key + '\n';
  return Files(e).WriteHostFileAtomic(ManifestPath(e), text.data(), text.size());
}

std::string GameId(const Engine& e) {
  std::string dir = e.storage.save_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Takes the last part of the path: "/saves/My Game/" gives "My Game", then "My_Game" below.
  // Without a slash, npos + 1 wraps to 0 and the whole string is used.
  std::string id = dir.substr(dir.rfind('/') + 1);
  std::string safe;
  for (char c : id)
    safe += ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') ? c : '_';
  return safe.empty() ? std::string("game") : safe;
}

// The name carries a 32-bit FNV-1a hash of the key with a-z folded to upper case, so keys that
// KeyEqual calls equal share one file. A change to the hash would put new files beside the entries
// already recorded.
std::string FileNameFor(const Engine& e, const std::string& key) {
  uint32_t h = 2166136261u;
  for (char c : key) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // Without the cast, bytes above 0x7F could be sign-extended and change the hash.
    h ^= static_cast<uint8_t>(u);
    h *= 16777619u;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", h);
  return "qelbo-" + GameId(e) + "-" + hex + ".desktop";
}

// A value of a key: no line breaks, no control characters.
std::string Clean(const std::string& utf8) {
  std::string out;
  for (char c : utf8)
    if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

bool KeyEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string ManifestPath(const Engine& e) {
  return e.storage.save_dir.empty() ? std::string() : e.storage.save_dir + "/shell-manifest.txt";
}

// Escapes in two layers, first the quoted argument, then the whole value. The argument a$b becomes
// "a\$b" and then "a\\$b"; 50% becomes "50%%", since a single percent sign starts a field code.
// After a false return out may hold the earlier arguments, so it must not be used.
bool DesktopExec(const std::vector<std::string>& argv, std::string* out) {
  out->clear();
  for (const std::string& a : argv) {
    std::string q = "\"";
    for (char c : a) {
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return false;
      if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
      q += c == '%' ? std::string("%%") : std::string(1, c);
    }
    q += '"';
    if (!out->empty()) *out += ' ';
    *out += q;
  }
  // The value itself is a string of the format: its backslashes doubled.
  std::string escaped;
  for (char c : *out) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  *out = escaped;
  return !argv.empty();
}

bool AddDesktopEntry(Engine& e, const std::string& key, const std::string& name_cp932,
                     const std::vector<std::string>& exec) {
  const std::string& dir = e.system.shell.applications;
  std::string exec_line;
  if (dir.empty() || ManifestPath(e).empty() || !DesktopExec(exec, &exec_line)) return false;
  std::string name = Clean(Cp932ToUtf8(name_cp932));
  if (name.empty()) name = Clean(Cp932ToUtf8(e.runtime.settings.caption));
  std::string file = FileNameFor(e, key);
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + name + "\nExec=" + exec_line +
                     "\nTerminal=false\nCategories=Game;\n";
  // Recorded first: an entry on disk is always one uninstall knows of.
  std::vector<ManifestLine> lines = ReadManifest(e);
  bool known = false;
  // Compared by file name, so a key that differs only in case adds no second line.
  for (const ManifestLine& m : lines) known = known || m.file == file;
  if (!known) lines.push_back({file, key});
  if (!WriteManifest(e, lines)) return false;
  bool ok = Files(e).WriteHostFileAtomic(dir + "/" + file, text.data(), text.size());
  LogWrite(e.log, ok ? LogLevel::kInfo : LogLevel::kWarn, "shell: %s menu entry %s (%s)", ok ? "added" : "cannot add",
           file.c_str(), name.c_str());
  return ok;
}

// With prefix set, an empty key matches every entry.
int RemoveDesktopEntries(Engine& e, const std::string& key, bool prefix) {
  const std::string& dir = e.system.shell.applications;
  std::vector<ManifestLine> lines = ReadManifest(e), keep;
  int removed = 0;
  for (const ManifestLine& m : lines) {
    bool hit =
        prefix ? (m.key.size() >= key.size() && KeyEqual(m.key.substr(0, key.size()), key)) : KeyEqual(m.key, key);
    if (!hit) {
      keep.push_back(m);
      continue;
    }
    if (!dir.empty()) {
      std::string path = dir + "/" + m.file;
      // A matching line leaves the list even if its file could not be deleted; only real deletions
      // are counted.
      if (Files(e).RemoveHostFile(path)) ++removed;
      LogWrite(e.log, LogLevel::kInfo, "shell: removed menu entry %s", m.file.c_str());
    }
  }
  // The manifest goes with its last entry, and it is rewritten only if some line was dropped.
  if (keep.empty())
    Files(e).RemoveHostFile(ManifestPath(e));
  else if (keep.size() != lines.size())
    WriteManifest(e, keep);
  return removed;
}
