/*
 * Turns a command-line argument into a game location and that location into checked settings.
 * LocateGame picks the directory, executable and .cfg; ReadSettingSources copies raw texts from
 * one source into fixed buffers; TrimSettings cuts them and puts in the base name that LocateGame
 * found; ParseSettings converts them last. One table, kDecl, drives all these steps after the
 * search, so a setting's buffer, .cfg line, shipped text, field and range are changed in one
 * place. Texts are CP932 from the buffers on.
 */
#include "runtime/settings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/graphics_state.h"
#include "platform/files/file_system.h"
#include "platform/text_codec.h"
#include "runtime/pe_strings.h"
#include "runtime/runtime_state.h"
#include "script/variables.h"

namespace {

constexpr int kTextBuffer = 256;

// Each setting once: its buffer, its line in the .cfg, its shipped value and
// the field it fills, a text or a number with its range.
struct SettingDecl {
  int buffer;           // bytes, the NUL included
  int cfg_line;         // 0-based line of the .cfg
  const char* shipped;  // the built-in string table (UTF-8 here, code page 932 once read)
  std::string GameSettings::*text;
  int32_t GameSettings::*number;
  int64_t min, max;
};

using G = GameSettings;
const SettingDecl kDecl[kSettingCount + 1] = {
    {},
    {kTextBuffer, 0, "MOLPE", &G::caption, nullptr, 0, 0},
    {kTextBuffer, 1, "640", nullptr, &G::surface_width, 1, kMaxSurfaceSide},
    {kTextBuffer, 2, "480", nullptr, &G::surface_height, 1, kMaxSurfaceSide},
    {kTextBuffer, 3, "22000", nullptr, &G::saved_vars, 0, kMaxVarCount},
    {kTextBuffer, 4, "30096", nullptr, &G::extra_vars, 0, kMaxVarCount},
    {kNameBuffer, 5, "INIT.SO4", &G::first_script, nullptr, 0, 0},
    {kNameBuffer, 6, "MOLPE.DAT", &G::archive_data, nullptr, 0, 0},
    {kNameBuffer, 7, "MOLPE.LST", &G::archive_list, nullptr, 0, 0},
    {kNameBuffer, 9, "2:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MOLPE.EXE\\Path", &G::install_key,
     nullptr, 0, 0},
    {kTextBuffer, 10, "1280", nullptr, &G::glyph_width, 1, kMaxSurfaceSide},
    {kTextBuffer, 11, "960", nullptr, &G::glyph_height, 1, kMaxSurfaceSide},
    {kTextBuffer, 12, "MOLPE.VER", &G::version_file, nullptr, 0, 0},
    {kTextBuffer, 13, "1280", nullptr, &G::select_width, 1, kMaxSurfaceSide},
    {kTextBuffer, 14, "960", nullptr, &G::select_height, 1, kMaxSurfaceSide},
    {kTextBuffer, 15, "2:\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MOLPE.EXE\\CDROM", &G::cdrom_key,
     nullptr, 0, 0},
    {kTextBuffer, 16, "MOLPE(MOLPE)", &G::cdrom_caption, nullptr, 0, 0},
    {kTextBuffer, 17, "ＣＤ－ＲＯＭの入っているドライブを指定して下さい。", &G::cdrom_label, nullptr, 0, 0},
    {kNameBuffer, 8, "MOLPE.TAG", &G::archive_tag, nullptr, 0, 0},
};

// Text for the settings buffers: names on a Linux disk are UTF-8 where
// they are valid UTF-8, otherwise taken as CP932 bytes.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length: 0xE3 shifted right by 4 is 14, so three
    // bytes. A stray continuation byte matches no pattern and gives 0, which fails the text.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string DiskNameToCp932(const std::string& s) { return ValidUtf8(s) ? Utf8ToCp932(s) : s; }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only s is folded, so tail must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && Lower(s.substr(s.size() - n)) == tail;
}

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every entry of dir, whatever it is: a .cfg that is not a readable file
// must still be found, so that start-up can say why it cannot be read.
std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* ent = readdir(d)) {
      std::string n = ent->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir promises no order; sorting makes the first match in FindNoCase and LocateGame the same
  // on every run.
  std::sort(names.begin(), names.end());
  return names;
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as
// existing, where stat would fail.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

constexpr size_t kCfgLimit = size_t{1} << 20;

// Why the settings file at path cannot be read as one, or empty when it can
// be opened. Nothing is opened here, so a FIFO never blocks start-up.
std::string CfgProblem(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ELOOP) return "it is a loop of symbolic links";
    if (errno == ENOENT && Exists(path)) return "it is a symbolic link to nothing";
    return std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "it is a directory";
  if (S_ISFIFO(st.st_mode)) return "it is a FIFO";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (static_cast<uint64_t>(st.st_size) > kCfgLimit)
    return "it holds " + std::to_string(st.st_size) + " bytes, more than the limit of " + std::to_string(kCfgLimit);
  return {};
}

// The file of `dir` named `name` without regard to case, or empty.
std::string FindNoCase(const std::string& dir, const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (Lower(n) == Lower(name)) return dir + n;
  return {};
}

// Cuts at the last dot, while BaseNameOf cuts at the first: for GAME.V2.EXE the stem is GAME.V2,
// which finds GAME.V2.cfg, but the base name is GAME.
std::string StemOf(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string n = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = n.rfind('.');
  return dot == std::string::npos ? n : n.substr(0, dot);
}

std::string BaseNameOf(const std::string& file) {
  size_t slash = file.rfind('/');
  std::string n = slash == std::string::npos ? file : file.substr(slash + 1);
  size_t dot = n.find('.');
  return DiskNameToCp932(dot == std::string::npos ? n : n.substr(0, dot));
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before the append, so out never grows past the limit. On this failure it still holds
    // the part read so far.
    if (out->size() + n > limit) {
      std::fclose(f);
      return false;
    }
    out->insert(out->end(), buf, buf + n);
  }
  std::fclose(f);
  return true;
}

// Entry 1 is enough to make an executable a candidate; ReadSettingSources later insists on all of
// them.
bool HasStringTable(const std::string& exe) {
  std::vector<uint8_t> img;
  PeStringTable t;
  std::string why;
  return ReadWholeFile(exe, &img, size_t{1} << 30) && ReadPeStringTable(img.data(), img.size(), &t, &why) &&
         t.count(1) != 0;
}

// Games ship their .cfg in code page 932; one written by a user in UTF-8
// (a byte order mark, or valid UTF-8 with multi-byte sequences) is converted.
// Line ends stay: the trim cuts a CR with the rest of the control bytes.
void CfgToCp932(std::vector<uint8_t>* bytes) {
  std::string text(bytes->begin(), bytes->end());
  bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  if (bom) text.erase(0, 3);
  bool multibyte = false;
  for (char c : text) multibyte |= static_cast<unsigned char>(c) >= 0x80;
  // Plain ASCII reads the same in both encodings, and high bytes that are not valid UTF-8 are
  // taken as CP932 already; both stay untouched. A byte order mark is removed even when only ASCII
  // follows, or it would become part of setting 1.
  if (!bom && !(multibyte && ValidUtf8(text))) return;
  if (multibyte) text = Utf8ToCp932(text);
  bytes->assign(text.begin(), text.end());
}

// The setting a line of the .cfg holds.
int CfgLineSetting(int line) {
  for (int n = 1; n <= kSettingCount; ++n)
    if (kDecl[n].cfg_line == line) return n;
  return 0;
}

// n must be from 1 to kSettingCount: for any other number the buffer size is 0 and cap would wrap
// round to a huge value. Longer text is cut to leave room for the NUL, so a 256-byte buffer keeps
// 255 bytes.
void Store(SettingTexts* s, int n, const char* src, size_t len) {
  size_t cap = static_cast<size_t>(SettingBufferSize(n)) - 1;
  if (len > cap) len = cap;
  std::memcpy(s->value[n], src, len);
  s->value[n][len] = 0;
}

}  // namespace

int SettingBufferSize(int n) { return n >= 1 && n <= kSettingCount ? kDecl[n].buffer : 0; }

const char* ShippedSetting(int n) { return n >= 1 && n <= kSettingCount ? kDecl[n].shipped : ""; }

bool LocateGame(const std::string& arg, const std::string& exe, GameLocation* out, std::string* why) {
  *out = GameLocation{};
  std::string dir, exe_path, cfg_path;
  if (IsDir(arg)) {
    dir = arg;
    if (dir.empty() || dir.back() != '/') dir += '/';
  } else if (IsFile(arg) || (EndsWithNoCase(arg, ".cfg") && Exists(arg))) {
    // A .cfg only has to exist to get here, so a directory entry that cannot be read is reported
    // with its reason by CfgProblem and not as a missing game.
    size_t slash = arg.rfind('/');
    dir = slash == std::string::npos ? "./" : arg.substr(0, slash + 1);
    if (EndsWithNoCase(arg, ".cfg"))
      cfg_path = arg;
    else
      exe_path = arg;
  } else {
    *why = "no game at " + arg;
    return false;
  }
  std::vector<std::string> names = ListDir(dir);
  // A named executable replaces one taken from arg, but a .cfg given as arg stays and remains the
  // source of the settings.
  if (!exe.empty()) {
    exe_path = FindNoCase(dir, names, exe);
    if (exe_path.empty()) {
      *why = "no executable " + exe + " in " + dir;
      return false;
    }
  }
  if (exe_path.empty() && cfg_path.empty()) {
    // The executable with a .cfg beside it, else the one with a string table,
    // else a lone .cfg.
    std::vector<std::string> exes, cfgs;
    for (const std::string& n : names) {
      if (EndsWithNoCase(n, ".exe") && IsFile(dir + n)) exes.push_back(dir + n);
      if (EndsWithNoCase(n, ".cfg")) cfgs.push_back(dir + n);
    }
    // The empty test inside the loop keeps the first match in sorted order.
    for (const std::string& x : exes)
      if (exe_path.empty() && !FindNoCase(dir, names, StemOf(x) + ".cfg").empty()) exe_path = x;
    for (const std::string& x : exes)
      if (exe_path.empty() && HasStringTable(x)) exe_path = x;
    // With several .cfg files and no usable executable both paths stay empty. That is still a
    // success: the base name becomes MOLPE and the shipped table supplies the settings.
    if (exe_path.empty() && cfgs.size() == 1) cfg_path = cfgs[0];
  }
  if (!exe_path.empty() && cfg_path.empty()) cfg_path = FindNoCase(dir, names, StemOf(exe_path) + ".cfg");
  out->dir = dir;
  out->exe_path = exe_path;
  out->cfg_path = cfg_path;
  out->base_name = !exe_path.empty() ? BaseNameOf(exe_path) : !cfg_path.empty() ? BaseNameOf(cfg_path) : "MOLPE";
  // The id from where the game really is, so ".", a relative or an absolute
  // path, the executable and the .cfg all name one game.
  char real[PATH_MAX];
  // If realpath fails, the directory as given is used, and the id then depends on how the path was
  // written.
  std::string canonical = ::realpath(dir.c_str(), real) ? std::string(real) : dir;
  const std::string& named = !exe_path.empty() ? exe_path : cfg_path;
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
  std::string stem = named.substr(named.rfind('/') + 1);
  stem = stem.substr(0, stem.find('.'));
  out->id = GameId(canonical, stem);
  return true;
}

bool ReadSettingSources(const GameLocation& game, SettingTexts* out, std::string* why) {
  *out = SettingTexts{};
  if (!game.cfg_path.empty()) {
    std::vector<uint8_t> bytes;
    std::string problem = CfgProblem(game.cfg_path);
    // Cleared so that a failed open, which sets errno, can be told from the size limit, which
    // leaves it at 0.
    errno = 0;
    if (problem.empty() && !ReadWholeFile(game.cfg_path, &bytes, kCfgLimit))
      problem = errno != 0 ? std::strerror(errno) : "it grew past the size limit while being read";
    if (!problem.empty()) {
      *why = "cannot read " + game.cfg_path + ": " + problem;
      return false;
    }
    CfgToCp932(&bytes);
    size_t p = 0;
    // Lines past the last setting are ignored. A short file leaves the remaining texts empty; they
    // parse as 0, which ParseSettings refuses for the sizes but accepts for the variable counts.
    for (int line = 0; line < kSettingCount && p < bytes.size(); ++line) {
      size_t end = p;
      while (end < bytes.size() && bytes[end] != '\n') ++end;
      Store(out, CfgLineSetting(line), reinterpret_cast<const char*>(bytes.data() + p), end - p);
      p = end + 1;
    }
    return true;
  }
  if (!game.exe_path.empty()) {
    std::vector<uint8_t> img;
    if (!ReadWholeFile(game.exe_path, &img, size_t{1} << 30)) {
      *why = "cannot read " + game.exe_path;
      return false;
    }
    PeStringTable table;
    if (!ReadPeStringTable(img.data(), img.size(), &table, why)) {
      *why = game.exe_path + ": " + *why;
      return false;
    }
    for (int n = 1; n <= kSettingCount; ++n) {
      auto it = table.find(static_cast<uint32_t>(n));
      if (it == table.end()) {
        *why = game.exe_path + ": string table entry " + std::to_string(n) + " is missing";
        return false;
      }
      std::string s = Utf8ToCp932(Utf16ToUtf8(it->second));
      Store(out, n, s.data(), s.size());
    }
    return true;
  }
  // Reached only when the location has neither a .cfg nor an executable; a source that fails
  // returns above and never falls back to these values.
  for (int n = 1; n <= kSettingCount; ++n) {
    std::string s = Utf8ToCp932(kDecl[n].shipped);
    Store(out, n, s.data(), s.size());
  }
  return true;
}

void TrimSettings(SettingTexts* s, const std::string& base_name) {
  for (int n = 1; n <= kSettingCount; ++n) {
    char* v = s->value[n];
    size_t cap = static_cast<size_t>(SettingBufferSize(n)) - 1;
    std::string out;
    for (size_t i = 0; v[i] && static_cast<uint8_t>(v[i]) >= 0x20; ++i) {
      // Both bytes are copied together, so the second is never tested as a control character or
      // '*'.
      if (IsCp932Lead(v[i]) && v[i + 1]) {
        out += v[i];
        out += v[++i];
      } else if (v[i] == '*') {
        // With the base name GAME, "*.DAT" becomes "GAME.DAT". The result can outgrow the buffer,
        // hence the cut below.
        out += base_name;
      } else {
        out += v[i];
      }
    }
    // A cut never splits a double-byte character.
    if (out.size() > cap) {
      size_t keep = 0;
      for (size_t i = 0; i < out.size();) {
        size_t w = IsCp932Lead(out[i]) && i + 1 < out.size() ? 2 : 1;
        // With a cap of 255, a pair starting at offset 254 would end at 256, so the text is cut to
        // 254 bytes.
        if (i + w > cap) break;
        i += w;
        keep = i;
      }
      out.resize(keep);
    }
    // Clearing the whole row also supplies the NUL, since out is at most cap bytes long.
    std::memset(v, 0, kNameBuffer);
    std::memcpy(v, out.data(), out.size());
  }
}

// Stops at the first character that is no digit: "640x" gives 640, and a text without digits gives
// 0.
int32_t SettingNumber(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    if (v > INT32_MAX) v = int64_t{INT32_MAX} + 1;  // saturate; the range refuses it
  }
  v = neg ? -v : v;
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

bool ParseSettings(const SettingTexts& s, GameSettings* out, std::string* why) {
  // Filled aside and moved out at the end, so a refused setting leaves *out as it was.
  GameSettings g;
  for (int n = 1; n <= kSettingCount; ++n) {
    const SettingDecl& d = kDecl[n];
    if (d.text) {
      g.*d.text = s.value[n];
      continue;
    }
    int32_t v = SettingNumber(s.value[n]);
    if (v < d.min || v > d.max) {
      *why = "setting " + std::to_string(n) + " is not a number from " + std::to_string(d.min) + " to " +
             std::to_string(d.max);
      return false;
    }
    g.*d.number = v;
  }
  // Each count can be within its own range while the sum is not. The shipped values need 2000 +
  // 22000 + 30096 = 54096; the sum is taken in 64 bits so it cannot overflow.
  if (2000 + int64_t{g.saved_vars} + g.extra_vars > kMaxVarCount) {
    *why = "settings 4 and 5 ask for more than " + std::to_string(kMaxVarCount) + " variables";
    return false;
  }
  *out = std::move(g);
  return true;
}
