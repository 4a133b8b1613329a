/*
 * Changes one entry of the game's WIN.INI by rewriting the file whole. WriteWinIni makes the
 * directory, reads the old text, passes it through SetIniValue and creates the file anew from the
 * result. SetIniValue works on strings alone: it splits the text into lines, replaces or inserts
 * the entry and joins them again, so unrelated lines keep their order.
 */
#include "system/win_ini.h"

#include <vector>

#include "runtime/engine.h"
#include "storage/file_access.h"
#include "system/world_dirs.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    // The carriage return goes because the join below adds CR LF to every line; kept, it would
    // double.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = nl + 1;
  }
  const std::string want_section = Upper(section), want_key = Upper(key);
  const std::string entry = key + "=" + value;
  int in_section = -1;  // index of the section's header, once found
  size_t last_of_section = 0;
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string t = Trim(lines[i]);
    if (!t.empty() && t[0] == '[') {
      if (in_section >= 0) break;  // the section ended without the key
      size_t close = t.find(']');
      if (close != std::string::npos && Upper(Trim(t.substr(1, close - 1))) == want_section) {
        in_section = static_cast<int>(i);
        last_of_section = i;
      }
      continue;
    }
    if (in_section < 0) continue;
    // Blank lines do not count, so a new key lands above the gap before the next section: with
    // [a], x=1, a blank line and [b], the entry goes to index 2.
    if (!t.empty()) last_of_section = i;
    size_t eq = t.find('=');
    if (eq != std::string::npos && Upper(Trim(t.substr(0, eq))) == want_key) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (in_section >= 0) {
      lines.insert(lines.begin() + static_cast<long>(last_of_section) + 1, entry);
    } else {
      if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
      lines.push_back("[" + section + "]");
      lines.push_back(entry);
    }
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

bool WriteWinIni(Engine& e, const std::string& section, const std::string& key, const std::string& value) {
  std::string dir = WindowsDir(e);
  std::string name = dir + "\\WIN.INI";
  if (!MakeWorldDir(e, dir)) return false;
  DiskFileSystem& fs = Files(e);
  std::string text;
  // A file that does not open leaves the text empty, and the result is then just the new section
  // and key. One of 1 MiB or more, or one that fails to read, ends the call before Create.
  int h = fs.Open(name, kFileAccessRead);
  if (h != kInvalidFile) {
    uint64_t size = 0;
    bool ok = fs.Size(h, &size) && size < (1u << 20);
    if (ok) {
      text.resize(static_cast<size_t>(size));
      ok = size == 0 || fs.Read(h, text.data(), text.size());
    }
    fs.Close(h);
    if (!ok) return false;
  }
  std::string out = SetIniValue(text, section, key, value);
  h = fs.Create(name);
  if (h == kInvalidFile) return false;
  if (!fs.Write(h, out.data(), out.size())) {
    fs.Discard(h);
    return false;
  }
  // The result of Close counts too, so a failure at that point is reported.
  return fs.Close(h);
}
