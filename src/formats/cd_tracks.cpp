/*
 * Turns CUE sheet text, track file names and track lengths into the numbers of a CD track table.
 * ParseCueSheet cuts the text into lines and words and collects files and tracks; CueTrackLengths
 * takes that sheet and the frame count of each of its files, in the same order, and BuildCdToc
 * sums such lengths into start positions. Positions are counted in frames, 75 to the second, and
 * packed as MSF only for the table. Nothing is kept between calls.
 */
#include "formats/cd_tracks.h"

#include <cctype>

namespace {

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Next word of a CUE line; a quoted word keeps its spaces.
std::string_view Word(std::string_view& line) {
  // The word is cut off the front of line, so repeated calls walk along it; an empty result means
  // the line is used up or the word was "".
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  line.remove_prefix(i);
  if (line.empty()) return {};
  if (line[0] == '"') {
    size_t end = line.find('"', 1);
    // Without a closing quote the word runs to the end of the line.
    if (end == std::string_view::npos) end = line.size();
    std::string_view w = line.substr(1, end - 1);
    line.remove_prefix(end < line.size() ? end + 1 : end);
    return w;
  }
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  std::string_view w = line.substr(0, end);
  line.remove_prefix(end);
  return w;
}

bool Number(std::string_view s, uint32_t max, uint32_t* out) {
  // At most six digits keep v below 1,000,000, so the sum cannot overflow. On failure *out is left
  // as it was.
  if (s.empty() || s.size() > 6) return false;
  uint32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  if (v > max) return false;
  *out = v;
  return true;
}

// Takes "minutes:seconds:frames": "00:02:10" gives (0 * 60 + 2) * 75 + 10 = 160 frames.
bool ParseMsf(std::string_view s, uint32_t* frames) {
  size_t a = s.find(':');
  size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos) return false;
  uint32_t m, sec, f;
  if (!Number(s.substr(0, a), 9999, &m) || !Number(s.substr(a + 1, b - a - 1), 59, &sec) ||
      !Number(s.substr(b + 1), 74, &f))
    return false;
  *frames = (m * 60 + sec) * kCdFramesPerSecond + f;
  return true;
}

}  // namespace

uint32_t FramesToMsf(uint32_t frames) {
  uint32_t m = frames / (60 * kCdFramesPerSecond);
  uint32_t s = frames / kCdFramesPerSecond % 60;
  uint32_t f = frames % kCdFramesPerSecond;
  // Minutes stop at 255 to stay inside their byte. 450 frames are 6 seconds, packed as 0x000600.
  return (m > 255 ? 255 : m) | (s << 8) | (f << 16);
}

uint32_t MsfToFrames(uint32_t msf) {
  return ((msf & 0xFF) * 60 + ((msf >> 8) & 0xFF)) * kCdFramesPerSecond + ((msf >> 16) & 0xFF);
}

std::vector<CdTocEntry> BuildCdToc(const std::vector<uint32_t>& lengths) {
  std::vector<CdTocEntry> toc;
  uint32_t pos = kCdLeadInFrames;
  // Lengths of 300 and 1000 frames start at 150 and 450, that is 0:02:00 and 0:06:00.
  for (uint32_t len : lengths) {
    toc.push_back({FramesToMsf(pos), FramesToMsf(len)});
    pos += len;
  }
  return toc;
}

int TrackFileNumber(std::string_view name) {
  if (name.size() < 7 || !IEquals(name.substr(0, 5), "track")) return 0;
  name.remove_prefix(5);
  if (!name.empty() && name[0] == '_') name.remove_prefix(1);
  size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
  // The size test comes before name[digits] is read, so a name ending in digits is refused without
  // reading past it.
  if (digits == 0 || digits > 2 || digits >= name.size() || name[digits] != '.') return 0;
  int n = name[0] - '0';
  if (digits == 2) n = n * 10 + (name[1] - '0');
  std::string_view ext = name.substr(digits + 1);
  // The extension must match whole, and "track01.ogg" still gives 0 because numbers start at 2.
  for (std::string_view known : {"ogg", "flac", "mp3", "wav", "opus"})
    if (IEquals(ext, known)) return n >= 2 ? n : 0;
  return 0;
}

bool ParseCueSheet(std::string_view text, CueSheet* out, std::string* why) {
  // Filled locally and moved out at the end, so a failed parse leaves *out untouched.
  CueSheet sheet;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view key = Word(line);
    if (IEquals(key, "FILE")) {
      std::string_view name = Word(line);
      std::string_view type = Word(line);
      if (name.empty()) return Fail(why, "FILE without a name");
      sheet.files.emplace_back(name);
      // One flag goes in for each file name, keeping both lists in step.
      sheet.binary.push_back(IEquals(type, "BINARY") || IEquals(type, "MOTOROLA"));
    } else if (IEquals(key, "TRACK")) {
      if (sheet.files.empty()) return Fail(why, "TRACK before FILE");
      uint32_t n;
      if (!Number(Word(line), kCdMaxTracks, &n) || n == 0) return Fail(why, "bad track number");
      // Numbers must run 1, 2, 3 without gaps, so track n sits at position n - 1.
      if (static_cast<int>(n) != static_cast<int>(sheet.tracks.size()) + 1) return Fail(why, "tracks out of order");
      CueTrack t;
      t.number = static_cast<int>(n);
      t.file = static_cast<int>(sheet.files.size()) - 1;
      std::string_view mode = Word(line);
      t.audio = IEquals(mode, "AUDIO");
      size_t slash = mode.find('/');
      uint32_t sector;
      // "MODE1/2048" sets 2048; a size missing or outside 2048 to 2352 leaves the default.
      if (slash != std::string_view::npos && Number(mode.substr(slash + 1), 2352, &sector) && sector >= 2048)
        t.sector = sector;
      // Marks a start not yet seen, since 0 is a valid one; a track left without an index gets 0
      // after the loop.
      t.index1 = 0xFFFFFFFFu;
      sheet.tracks.push_back(t);
    } else if (IEquals(key, "INDEX") && !sheet.tracks.empty()) {
      uint32_t idx, frames;
      if (Number(Word(line), 99, &idx) && ParseMsf(Word(line), &frames)) {
        CueTrack& t = sheet.tracks.back();
        // Play starts at index 1; index 0 only stands in until it is seen.
        if (idx == 1 || (idx == 0 && t.index1 == 0xFFFFFFFFu)) t.index1 = frames;
      }
    }
  }
  if (sheet.tracks.empty()) return Fail(why, "no track");
  for (CueTrack& t : sheet.tracks)
    if (t.index1 == 0xFFFFFFFFu) t.index1 = 0;
  *out = std::move(sheet);
  return true;
}

std::vector<uint32_t> CueTrackLengths(const CueSheet& sheet, const std::vector<uint32_t>& file_frames) {
  std::vector<uint32_t> lengths;
  for (size_t i = 0; i < sheet.tracks.size(); ++i) {
    const CueTrack& t = sheet.tracks[i];
    // A file with no known length counts as 0 frames, which makes its last track's length 0.
    uint32_t end = static_cast<size_t>(t.file) < file_frames.size() ? file_frames[t.file] : 0;
    // Starts 0 and 1000 in one file of 5000 frames give lengths 1000 and 4000.
    if (i + 1 < sheet.tracks.size() && sheet.tracks[i + 1].file == t.file) end = sheet.tracks[i + 1].index1;
    lengths.push_back(end > t.index1 ? end - t.index1 : 0);
  }
  return lengths;
}
