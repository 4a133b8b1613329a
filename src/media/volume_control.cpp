// The volume channels' methods. Every mixer line and device volume the method
// tables name is our own line: the channel's gain in the mixer, at full
// level until the game sets it. The CD-ROM drive's own volume is the
// drive units' "Volume Settings" in the registry, which the drive takes
// whenever it is opened.
#include "media/volume_control.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "formats/le_reader.h"
#include "media/media_engine.h"
#include "media/mixer.h"
#include "media/volume_dialog.h"
#include "media/volume_level.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/registry.h"

namespace {

// A channel's method number is the index into its table, so the order of entries is fixed:
// kNoControl and kCddaDriveMethod below name entries by position and must move with them.
constexpr const char* kMainMethods[] = {
    "使用混音器控制音量(自动)",
    "不控制音量",
    "使用混音器控制音量(数字,mixerOpen)",
    "使用混音器控制音量(线路,mixerOpen)",
    "使用混音器控制音量(监听,mixerOpen)",
    "使用混音器控制音量(扬声器,mixerOpen)",
    "使用混音器控制音量(耳机,mixerOpen)",
    "使用混音器控制音量(电话,mixerOpen)",
    "使用混音器控制音量(Wave输入,mixerOpen)",
    "使用混音器控制音量(Voice输入,mixerOpen)",
};

// The source lines, in the order of their component types.
constexpr std::array<const char*, 10> kSourceLines = {
    "使用混音器控制音量(数字,mixerOpen)",      "使用混音器控制音量(线路,mixerOpen)",
    "使用混音器控制音量(麦克风,mixerOpen)",    "使用混音器控制音量(Midi输出,mixerOpen)",
    "使用混音器控制音量(CD音频,mixerOpen)",    "使用混音器控制音量(电话,mixerOpen)",
    "使用混音器控制音量(PCSPEAKER,mixerOpen)", "使用混音器控制音量(Wave输出,mixerOpen)",
    "使用混音器控制音量(AUX,mixerOpen)",       "使用混音器控制音量(ANALOG,mixerOpen)",
};

// A channel's own entries followed by the source lines.
template <size_t N>
constexpr std::array<const char*, N + kSourceLines.size()> WithSources(std::array<const char*, N> head) {
  std::array<const char*, N + kSourceLines.size()> out{};
  for (size_t i = 0; i < N; ++i) out[i] = head[i];
  for (size_t i = 0; i < kSourceLines.size(); ++i) out[N + i] = kSourceLines[i];
  return out;
}

constexpr auto kCddaMethods = WithSources<4>(
    {"使用混音器控制音量(自动)", "使用混音器控制音量(auxSetVolume)", "控制CD-ROM光驱内部音量", "不控制音量"});
constexpr auto kMidiMethods =
    WithSources<3>({"使用混音器控制音量(自动)", "使用混音器控制音量(midiOutSetVolume)", "不控制音量"});
constexpr auto kWaveMethods =
    WithSources<3>({"使用混音器控制音量(自动)", "使用混音器控制音量(waveOutSetVolume)", "不控制音量"});

constexpr int kCddaDriveMethod = 2;
// Indexed by channel: the "不控制音量" entry of the main, CDDA, MIDI and wave tables, in that order.
constexpr int kNoControl[kVolChannels] = {1, 3, 2, 2};

constexpr char kCdAudioKey[] = "2:\\System\\CurrentControlSet\\Control\\MediaResources\\mci\\cdaudio";

std::string UnitKey(int32_t unit) {
  char buf[128];
  std::snprintf(buf, sizeof(buf), "%s\\unit %d", kCdAudioKey, static_cast<int>(unit));
  return buf;
}

std::string UnitValue(int32_t unit) { return UnitKey(unit) + "\\Volume Settings"; }

// Low byte first whatever the host's byte order: 255 is stored as FF 00 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A method number outside the channel's table counts as no control. For an unknown channel the
// table is empty, so the first tests already return and kNoControl is not indexed out of range.
VolumeDevice DeviceOf(int ch, int32_t method) {
  if (method < 0 || static_cast<size_t>(method) >= VolumeMethodItems(ch).size() || method == kNoControl[ch])
    return VolumeDevice::kNone;
  if (ch == kVolCdda && method == kCddaDriveMethod) return VolumeDevice::kDriveUnits;
  return VolumeDevice::kLine;
}

int WarnBox(Engine& e, const char* text) { return SystemBox(e, text, GameCaption(e), kBoxOk | kBoxIconWarning); }

// The units of the drive's own volume, each given a value when it has none,
// and their values kept as the start-up ones.
void SetUpDriveUnits(Engine& e, VolumeChannel& c) {
  // Without the cdaudio key the count stays 0 while the channel's device remains kDriveUnits;
  // applying or restoring then has no unit to write.
  c.unit_count = 0;
  if (!RegExists(e, kCdAudioKey)) {
    WarnBox(e, "【CD-ROM光驱内部音量控制】设置失败");
    return;
  }
  // Units are packed in the order found, so the index in units is not the unit number: keys for
  // units 0 and 2 fill entries 0 and 1.
  for (int32_t d = 0; d < kMaxDriveUnits; ++d)
    if (RegExists(e, UnitKey(d).c_str())) c.units[c.unit_count++].unit = d;
  if (c.unit_count == 0) {
    // Asked only when no unit key exists. Without the hook n stays 0 and no unit is added; an
    // answer of 3 adds units 0, 1 and 2.
    int32_t n = 0;
    if (e.hooks.drive_count_dialog) static_cast<void>(e.hooks.drive_count_dialog(e, DriveCountDialogItems(), &n));
    n = std::clamp<int32_t>(n, 0, 7);
    for (int32_t d = 0; d < n; ++d) c.units[c.unit_count++].unit = d;
  }
  for (int i = 0; i < c.unit_count; ++i) {
    DriveUnit& u = c.units[i];
    // Eight bytes, the unit number and then the level, both little-endian; unit 1 at full level is
    // 01 00 00 00 FF 00 00 00. This default is written when the unit has no value; otherwise the
    // stored value is read over it.
    PutLe32(u.saved, static_cast<uint32_t>(u.unit));
    PutLe32(u.saved + 4, 255);
    const std::string value = UnitValue(u.unit);
    if (!RegExists(e, value.c_str()))
      RegSetBinary(e, value.c_str(), u.saved, sizeof(u.saved));
    else
      RegReadValue(e, value.c_str(), u.saved, sizeof(u.saved), nullptr);
  }
}

// values runs parallel to c.units: entry i belongs to c.units[i], whatever that unit's number.
void WriteUnits(Engine& e, const VolumeChannel& c, const uint8_t (*values)[8]) {
  for (int i = 0; i < c.unit_count; ++i) {
    const std::string path = UnitValue(c.units[i].unit);
    uint8_t now[8] = {};
    size_t n = 0;
    // A fade steps every tick; the store is rewritten only for a change.
    if (RegExists(e, path.c_str()) && RegReadValue(e, path.c_str(), now, sizeof(now), &n) && n == 8 &&
        std::equal(now, now + 8, values[i]))
      continue;
    RegSetBinary(e, path.c_str(), values[i], 8);
  }
  // Comes after the loop so that the new values are already stored, and runs even when each unit
  // was skipped as unchanged.
  CdTestOpen(e);
}

}  // namespace

std::span<const char* const> VolumeMethodItems(int ch) {
  switch (ch) {
    case kVolMain:
      return kMainMethods;
    case kVolCdda:
      return kCddaMethods;
    case kVolMidi:
      return kMidiMethods;
    case kVolWave:
      return kWaveMethods;
    default:
      return {};
  }
}

// With at_init false the channel keeps its volume, fader and fade, so a following ApplyVolume
// carries the current volume over to the new method. The saved line is whatever the line holds at
// this moment.
void SetUpVolumeMethod(Engine& e, int ch, bool at_init) {
  VolumeChannel& c = e.media.volume[ch];
  c.device = DeviceOf(ch, c.method);
  c.unit_count = 0;
  if (c.device == VolumeDevice::kLine) c.line_saved = c.line;
  if (c.device == VolumeDevice::kDriveUnits) SetUpDriveUnits(e, c);
  if (!at_init) return;
  // Back from a 0..65535 line to per mille, rounded down: 65535 gives 1000, 32768 gives 500.
  if (c.device == VolumeDevice::kLine) c.volume = static_cast<int32_t>(int64_t{c.line_saved} * 1000 / 65535);
  // The first unit speaks for the whole channel. Its level is in bytes 4 to 7 and is capped at 255
  // because the registry may hold more; 128 gives 501. With no units the volume stays as it was.
  if (c.device == VolumeDevice::kDriveUnits && c.unit_count > 0)
    c.volume = static_cast<int32_t>(int64_t{std::min<uint32_t>(Le32(ByteSpan(c.units[0].saved), 4), 255)} * 1000 / 255);
  c.fader = 65535;
  c.fade_step = c.fade_period = c.fade_count = c.fade_end = 0;
}

void ApplyVolume(Engine& e, int ch) {
  VolumeChannel& c = e.media.volume[ch];
  switch (c.device) {
    case VolumeDevice::kNone:
      return;
    case VolumeDevice::kLine:
      c.line = VolumeOutput(c.volume, c.fader);
      PushVolumeGains(e);
      return;
    case VolumeDevice::kDriveUnits: {
      // The divisor is 65535 × 256, which brings the product down to 0..255: full volume and fader
      // give 255, volume 500 at full fader gives 128.
      const int64_t level = int64_t{VolumeLevel(c.volume)} * std::clamp<int64_t>(c.fader, 0, kFaderMax) / 16776960;
      uint8_t values[kMaxDriveUnits][8];
      for (int i = 0; i < c.unit_count; ++i) {
        PutLe32(values[i], static_cast<uint32_t>(c.units[i].unit));
        PutLe32(values[i] + 4, static_cast<uint32_t>(level));
      }
      WriteUnits(e, c, values);
      return;
    }
  }
}

// Only the output goes back; c.volume and c.fader are left alone, so a later ApplyVolume brings
// the game's level back.
void RestoreVolume(Engine& e, int ch) {
  VolumeChannel& c = e.media.volume[ch];
  switch (c.device) {
    case VolumeDevice::kNone:
      return;
    case VolumeDevice::kLine:
      c.line = c.line_saved;
      PushVolumeGains(e);
      return;
    case VolumeDevice::kDriveUnits: {
      uint8_t values[kMaxDriveUnits][8];
      for (int i = 0; i < c.unit_count; ++i) std::copy(c.units[i].saved, c.units[i].saved + 8, values[i]);
      WriteUnits(e, c, values);
      return;
    }
  }
}

void PushVolumeGains(Engine& e) {
  MediaState& m = e.media;
  // Without a mixer the levels just stay in the channels' line fields, for a later call to push.
  if (!m.mixer) return;
  // The CD gain is the CDDA line scaled by the drive's level, so a change of either needs a new
  // push: a full line at drive level 128 gives 32896.
  const uint32_t cd =
      static_cast<uint32_t>(int64_t{m.volume[kVolCdda].line} * std::clamp(m.cd.drive_level, 0, 255) / 255);
  m.mixer->SetMainGain(m.volume[kVolMain].line);
  m.mixer->SetGain(MixChannel::kCd, cd);
  m.mixer->SetGain(MixChannel::kMidi, m.volume[kVolMidi].line);
  m.mixer->SetGain(MixChannel::kWave, m.volume[kVolWave].line);
  m.mixer->SetGain(MixChannel::kVideo, m.volume[kVolWave].line);  // a video's sound is wave output
}

VolumeDialogRow VolumeDialogRowOf(const Engine& e, int ch) {
  const VolumeChannel& c = e.media.volume[ch];
  return {VolumeMethodItems(ch), c.method, std::clamp<int32_t>(c.volume, 0, 1000), c.restore != 0};
}

void VolumeDialogSlide(Engine& e, int ch, int32_t volume) {
  if (ch < 0 || ch >= kVolChannels) return;
  e.media.volume[ch].volume = std::clamp<int32_t>(volume, 0, 1000);
  ApplyVolume(e, ch);
}

void VolumeDialogChooseMethod(Engine& e, int ch, int32_t method) {
  if (ch < 0 || ch >= kVolChannels) return;
  VolumeChannel& c = e.media.volume[ch];
  // Must run while c.device still names the old method. It also puts the line back before
  // SetUpVolumeMethod saves it again; without the restore, the current level becomes the saved
  // one.
  if (c.restore) RestoreVolume(e, ch);
  // Until the new method is set up, an ApplyVolume or RestoreVolume on this channel does nothing.
  c.device = VolumeDevice::kNone;
  if (DeviceOf(ch, method) == VolumeDevice::kDriveUnits)
    WarnBox(e,
            "【CD-ROMドライブ内部のボリュームをコントロールする】場合、\n"
            "ボリュームコントロールではなくCD-ROMドライブ自身を操作しますので、\n"
            "ボリュームコントロールで元のボリュームに戻せません。\n"
            "【タスクの切り替えやゲームの終了時に起動前の値に戻す】にチェックがされていない場合、\n"
            "そのままの値でゲームを終了しますので、ゲーム後にボリュームがどうしても低いなどの場合も\n"
            "ボリュームコントロールでは元には戻せません。\n"
            "出来るだけゲーム終了時には値を最大にして終了して下さい");
  c.method = method;
  SetUpVolumeMethod(e, ch, false);
  ApplyVolume(e, ch);
}

void VolumeDialogCheckRestore(Engine& e, int ch, bool restore) {
  if (ch < 0 || ch >= kVolChannels) return;
  e.media.volume[ch].restore = restore ? 1 : 0;
}

// The index of an item is the number of drives, which SetUpDriveUnits relies on when it clamps the
// answer to 0..7.
std::vector<std::string> DriveCountDialogItems() {
  std::vector<std::string> items = {"无"};
  for (int n = 1; n <= 7; ++n) items.push_back(std::to_string(n) + "台");
  return items;
}
