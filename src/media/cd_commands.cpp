// CD audio from track files: cd_play, cd_stop, cd_wait, cd_get_playing and
// the CD part of the cdda/avi library.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "formats/cd_tracks.h"
#include "formats/le_reader.h"
#include "media/audio_file.h"
#include "media/cd_source.h"
#include "media/media_engine.h"
#include "media/play_state.h"
#include "media/volume_control.h"
#include "media/volume_dialog.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/registry.h"
#include "storage/storage_state.h"

namespace fs = std::filesystem;

// Errors a play reports to the script, as the device's error numbers did.
constexpr int32_t kCdErrorNoDevice = 263;    // a drive letter that is no CD drive here
constexpr int32_t kCdErrorNotReady = 276;    // no tracks: no disc in the drive
constexpr int32_t kCdErrorOutOfRange = 282;  // a position outside the disc

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The game's directory and its cdda/ and music/ folders, in any case.
std::vector<fs::path> TrackDirs(const std::string& game) {
  std::vector<fs::path> dirs;
  if (game.empty()) return dirs;
  dirs.push_back(game);
  std::error_code ec;
  for (const char* sub : {"cdda", "music"})
    for (const auto& entry : fs::directory_iterator(game, ec))
      if (entry.is_directory(ec) && Lower(entry.path().filename().string()) == sub) dirs.push_back(entry.path());
  return dirs;
}

uint32_t CdFramesOf(uint64_t mix_frames) { return static_cast<uint32_t>(mix_frames / (kMixRate / kCdFramesPerSecond)); }

bool LayoutFromCue(const fs::path& cue, std::vector<CdTrackFile>* out, Logger& log) {
  std::error_code ec;
  if (fs::file_size(cue, ec) > (1u << 20)) return false;
  std::string text;
  {
    FILE* f = std::fopen(cue.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  CueSheet sheet;
  std::string why;
  if (!ParseCueSheet(text, &sheet, &why)) {
    LogWrite(log, LogLevel::kWarn, "CD: %s: %s", cue.c_str(), why.c_str());
    return false;
  }
  std::vector<std::string> paths;
  std::vector<uint32_t> file_frames;
  for (size_t i = 0; i < sheet.files.size(); ++i) {
    std::string name = sheet.files[i];
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path p = cue.parent_path() / fs::path(name).filename();
    // The name in the sheet may differ in case from the file.
    for (const auto& entry : fs::directory_iterator(cue.parent_path(), ec))
      if (Lower(entry.path().filename().string()) == Lower(p.filename().string())) p = entry.path();
    paths.push_back(p.string());
    uint32_t frames = 0;
    if (sheet.binary[i]) {
      uint32_t sector = kCdRawSectorSize;
      for (const CueTrack& t : sheet.tracks)
        if (t.file == static_cast<int>(i)) sector = t.sector;
      frames = static_cast<uint32_t>(fs::file_size(p, ec) / sector);
      if (ec) frames = 0;
    } else {
      AudioFile a;
      if (a.Open(p.string(), false)) frames = CdFramesOf(a.LengthFrames());
    }
    file_frames.push_back(frames);
  }
  auto lengths = CueTrackLengths(sheet, file_frames);
  out->clear();
  for (size_t i = 0; i < sheet.tracks.size(); ++i) {
    const CueTrack& t = sheet.tracks[i];
    CdTrackFile f;
    // Only audio of 2352-byte sectors or of sound files plays.
    if (t.audio && (!sheet.binary[t.file] || t.sector == kCdRawSectorSize)) {
      f.path = paths[t.file];
      f.raw = sheet.binary[t.file];
      f.start = uint64_t{t.index1} * (kMixRate / kCdFramesPerSecond);
    }
    f.frames = lengths[i];
    out->push_back(f);
  }
  return true;
}

// The directory the chosen drive reads: the game's for the automatic choice
// and the game's own drive, a mapped drive's directory; empty for a letter
// that is no drive here.
std::string CdDriveDir(const Engine& e) {
  const int32_t d = e.media.cd.drive;
  if (d < 0 || 'A' + d == e.storage.game_drive) return e.storage.game_dir;
  return e.storage.drive_dir[d];
}

// Opening the device: 0, or the error of a drive that is not there. An
// open takes the drive's volume from its unit's registry value, as the
// driver does.
int32_t CdOpen(Engine& e) {
  if (CdDriveDir(e).empty()) return kCdErrorNoDevice;
  constexpr char kUnit0[] =
      "2:\\System\\CurrentControlSet\\Control\\MediaResources\\mci\\cdaudio\\unit 0\\Volume Settings";
  uint8_t v[8] = {};
  size_t n = 0;
  if (RegExists(e, kUnit0) && RegReadValue(e, kUnit0, v, sizeof(v), &n) && n == 8) {
    e.media.cd.drive_level = static_cast<int32_t>(std::min<uint32_t>(Le32(ByteSpan(v), 4), 255));
    PushVolumeGains(e);
  }
  return 0;
}

void ScanLayout(Engine& e) {
  CdState& cd = e.media.cd;
  if (cd.layout_scanned) return;
  cd.layout_scanned = true;
  cd.layout.clear();
  std::error_code ec;
  auto dirs = TrackDirs(CdDriveDir(e));
  for (const fs::path& d : dirs)
    for (const auto& entry : fs::directory_iterator(d, ec))
      if (entry.is_regular_file(ec) && Lower(entry.path().extension().string()) == ".cue" &&
          LayoutFromCue(entry.path(), &cd.layout, e.log))
        return;
  std::vector<std::string> found(kCdMaxTracks + 1);
  int last = 0;
  for (const fs::path& d : dirs)
    for (const auto& entry : fs::directory_iterator(d, ec)) {
      int n = entry.is_regular_file(ec) ? TrackFileNumber(entry.path().filename().string()) : 0;
      if (n && found[n].empty()) found[n] = entry.path().string(), last = std::max(last, n);
    }
  if (last == 0) return;
  cd.layout.push_back({"", false, 0, kCdDataTrackFrames});
  for (int n = 2; n <= last; ++n) {
    CdTrackFile f{found[n], false, 0, kCdDataTrackFrames};
    AudioFile a;
    if (!f.path.empty() && a.Open(f.path, false)) f.frames = CdFramesOf(a.LengthFrames());
    cd.layout.push_back(f);
  }
}

// A TMSF position as frames from the start of track 1; false outside the
// tracks that exist.
bool TmsfToFrames(const std::vector<CdTrackFile>& layout, uint32_t tmsf, uint64_t* out) {
  uint32_t track = tmsf & 0xFF;
  if (track < 1 || track > layout.size()) return false;
  uint64_t pos = 0;
  for (uint32_t t = 1; t < track; ++t) pos += layout[t - 1].frames;
  pos += ((tmsf >> 8) & 0xFF) * 60 * kCdFramesPerSecond + ((tmsf >> 16) & 0xFF) * kCdFramesPerSecond + (tmsf >> 24);
  *out = pos;
  return true;
}

int32_t CdPlay(Engine& e) {
  CdState& cd = e.media.cd;
  if (int32_t err = CdOpen(e)) return err;
  ScanLayout(e);
  if (cd.layout.empty()) return kCdErrorNotReady;
  uint64_t from, to;
  if (!TmsfToFrames(cd.layout, cd.from, &from) || !TmsfToFrames(cd.layout, cd.to, &to) || to <= from)
    return kCdErrorOutOfRange;
  std::vector<CdSegment> segs;
  uint64_t start = 0;
  const uint64_t per = kMixRate / kCdFramesPerSecond;
  for (const CdTrackFile& t : cd.layout) {
    uint64_t a = std::max(from, start), b = std::min(to, start + t.frames);
    if (a < b) segs.push_back({t.path, t.raw, t.start + (a - start) * per, (b - a) * per});
    start += t.frames;
  }
  StartPlay(e, cd, MixChannel::kCd, MakeCdSource(std::move(segs), cd.repeat));
  return 0;
}

}  // namespace

int32_t CdStop(Engine& e) {
  StopPlay(e, e.media.cd, MixChannel::kCd);
  return 0;
}

Flow CmdCdPlay(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  int32_t v[9];
  for (int32_t& x : v) x = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  auto tmsf = [](int32_t t, int32_t m, int32_t s, int32_t f) {
    return (uint32_t(t) & 0xFF) | (uint32_t(m) & 0xFF) << 8 | (uint32_t(s) & 0xFF) << 16 | (uint32_t(f) & 0xFF) << 24;
  };
  CdState& cd = e.media.cd;
  uint32_t from = tmsf(v[0], v[1], v[2], v[3]), to = tmsf(v[4], v[5], v[6], v[7]);
  cd.from = from;
  cd.to = to;
  cd.repeat = v[8];
  SetVar(e, r, CdPlay(e));
  return Flow::kNext;
}

Flow CmdCdStop(Engine& e) {
  StepHeader(e);
  CdStop(e);
  return Flow::kNext;
}

Flow CmdCdWait(Engine& e) {
  StepHeader(e);
  return PushMode(e, RunModeId::kCdWait) ? Flow::kYield : Flow::kStop;
}

Flow CmdCdGetPlaying(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, e.media.cd.playing);
  return Flow::kNext;
}

// cdda/avi library sub-commands (the header and sub byte already read).
Flow CmdGetCddaToc(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  CdState& cd = e.media.cd;
  cd.layout_scanned = false;  // a new read looks at the files again
  int32_t result = CdOpen(e);
  if (result == 0) ScanLayout(e);
  if (result == 0 && cd.layout.empty()) {
    result = kCdErrorNotReady;
  } else if (result == 0) {
    std::vector<uint32_t> lengths;
    for (const CdTrackFile& t : cd.layout) lengths.push_back(t.frames);
    cd.toc = BuildCdToc(lengths);
  }
  SetVar(e, r, result);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdGetCddaTrackCount(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, static_cast<int32_t>(e.media.cd.toc.size()));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Beyond the tracks that exist the table reads as zeros.
Flow CmdGetCddaTrack(Engine& e) {
  int32_t start = EvalVarRef(e);
  int32_t length = EvalVarRef(e);
  int32_t track = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const auto& toc = e.media.cd.toc;
  bool in = track >= 1 && static_cast<size_t>(track) <= toc.size();
  SetVar(e, start, in ? static_cast<int32_t>(toc[track - 1].start_msf) : 0);
  SetVar(e, length, in ? static_cast<int32_t>(toc[track - 1].length_msf) : 0);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdSelectCddaDrive(Engine& e) {
  int32_t ok = EvalVarRef(e);
  int32_t drive = EvalVarRef(e);
  int32_t current = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  int32_t chosen = current;
  // Without a dialog the answer is Cancel, as a headless run gives.
  bool pressed_ok = false;
  if (e.hooks.drive_dialog) {
    // An overflow has stopped the program; the dialog still answers.
    const bool halted = PushModeKeep(e, RunModeId::kHalt);
    pressed_ok = e.hooks.drive_dialog(e, CdDriveDialogItems(e), current, &chosen);
    if (halted) static_cast<void>(PopMode(e));
  }
  SetVar(e, ok, pressed_ok ? 1 : 0);
  if (pressed_ok) SetVar(e, drive, chosen);
  return Faulted(e) ? Flow::kStop : Flow::kYield;
}

Flow CmdGetCddaDrive(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, e.media.cd.drive);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Drives outside -1 .. 25 (A: to Z:) are refused.
Flow CmdSetCddaDrive(Engine& e) {
  int32_t n = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (n < -1 || n > 25) return Flow::kNext;
  CdStop(e);
  e.media.cd.drive = n;
  e.media.cd.layout_scanned = false;
  return Flow::kNext;
}

std::vector<std::string> CdDriveDialogItems(const Engine& e) {
  std::vector<std::string> items = {"自动设置(由OS设置)"};
  for (int d = 0; d < 26; ++d) {
    std::string item = std::string(1, static_cast<char>('A' + d)) + ":";
    if ('A' + d == e.storage.game_drive)
      item += "硬盘";
    else if (!e.storage.drive_dir[d].empty())
      item += "CD-ROM";
    else
      item += "不存在的驱动器";
    items.push_back(item);
  }
  return items;
}

void CdTestOpen(Engine& e) {
  if (CdOpen(e) == kCdErrorNoDevice) ErrorBox(e, "このドライブは CD オーディオに使えません", kBoxOk);
}
