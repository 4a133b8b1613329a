// The sound commands on a headless engine: what the scripts hear, measured
// in the mixed output the run writes (--audio-out takes the same samples).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_test_files.h"
#include "formats/le_reader.h"
#include "formats/packed_wave.h"
#include "formats/wav.h"
#include "media/media_engine.h"
#include "media/midi_synth.h"
#include "media/volume_dialog.h"
#include "midi_builder.h"
#include "platform/text_codec.h"
#include "runtime/run_modes.h"
#include "runtime/startup.h"
#include "script/command_info.h"
#include "storage/registry.h"
#include "test_storage_fixture.h"

namespace {

constexpr size_t kTick = kMixFramesPerTick;

struct MediaRun : StorageFixture {
  std::vector<int16_t> out;  // interleaved stereo at the mix rate, one tick per step
  MediaRun() { e.media.capture = &out; }
  // The script, then a long wait so that the engine keeps ticking.
  bool Load(const std::string& src) {
    if (!r.Load(src + "wait 1000000\n")) return false;
    RegisterRunModes(e);    // the engine tick (media) and kCdWait
    InstallEngineHooks(e);  // the waits run the tick
    return true;
  }
  // Peak of the left channel over ticks [from, to).
  int Peak(size_t from, size_t to) const {
    int p = 0;
    for (size_t i = from * kTick; i < to * kTick && 2 * i < out.size(); ++i) p = std::max(p, std::abs(int{out[2 * i]}));
    return p;
  }
  // The last tick holding sound above `level`, or -1.
  int LastLoudTick(int level) const {
    for (size_t t = out.size() / (2 * kTick); t-- > 0;)
      if (Peak(t, t + 1) > level) return static_cast<int>(t);
    return -1;
  }
};

std::vector<uint8_t> SineWave8(uint32_t rate, size_t samples, int amplitude) {
  std::vector<uint8_t> s(samples);
  for (size_t i = 0; i < samples; ++i)
    s[i] = static_cast<uint8_t>(0x80 + std::lround(amplitude * std::sin(2 * M_PI * 441 * i / double(rate))));
  return BuildWaveImage(PcmFormat(1, rate, 8), s);
}

TEST(MediaWave, RiffAt22050EightBitPlaysItsLengthAndLevel) {
  MediaRun f;
  // Half a second at half of full scale.
  f.Put(f.game + "/VOICE.WAV", SineWave8(22050, 11025, 64));
  ASSERT_TRUE(f.Load("load_wav 3, \"voice.wav\"\nplay_wav 3, 1\n_get_wave_length v[1], 3\n")) << f.r.error;
  f.r.Steps(60);
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  EXPECT_EQ(f.r.Var(1), 500);
  // 0.5 s = 31.25 ticks, starting in the tick the command ran (tick 0).
  EXPECT_EQ(f.LastLoudTick(1000), 32);
  EXPECT_NEAR(f.Peak(2, 30), 16384, 400);
  EXPECT_EQ(f.e.media.wave.playing_slot, -1);
}

TEST(MediaWave, WithoutAsyncTheScriptWaitsForTheSound) {
  MediaRun f;
  f.Put(f.game + "/VOICE.WAV", SineWave8(22050, 11025, 64));  // 0.5 s
  ASSERT_TRUE(f.Load("load_wav 0, \"voice.wav\"\nplay_wav 0, 0\nlet v[1], 1\n")) << f.r.error;
  f.r.Steps(25);
  EXPECT_EQ(f.r.Var(1), 0);
  f.r.Steps(10);
  EXPECT_EQ(f.r.Var(1), 1);
}

TEST(MediaWave, PackedLoadReplaceAndRefusal) {
  MediaRun f;
  // Coding 0: 2 seconds of mono 16-bit at 8000 Hz from 8000 coded bytes.
  std::vector<uint8_t> packed(kPackedWaveHeaderSize, 0);
  WriteWaveHeader(PcmFormat(1, 8000, 16), 32000, packed.data() + 4);
  for (int i = 0; i < 8000; ++i) packed.push_back(i % 2 ? 0x7F : 0xF7);
  f.Put(f.game + "/SE.PCK", packed);
  auto damaged = packed;
  damaged[4 + 22] = 9;  // nine channels: refused
  f.Put(f.game + "/BAD.PCK", damaged);
  ASSERT_TRUE(
      f.Load("load_wav 1, \"se.pck\"\nplay_wav 1, 9\nwait 160\n"
             "_get_wave_length v[1], 1\nload_wav 1, \"se.pck\"\nlet v[2], 1\nwait 160\n"
             "load_wav 2, \"bad.pck\"\n"))
      << f.r.error;
  f.r.Steps(10);
  EXPECT_GT(f.Peak(2, 8), 1000);  // the looping sound plays
  f.r.Steps(30);
  EXPECT_EQ(f.r.Var(1), 2000);
  EXPECT_EQ(f.r.Var(2), 1);
  // Reloading the playing slot stopped its sound first.
  EXPECT_EQ(f.Peak(f.out.size() / (2 * kTick) - 8, f.out.size() / (2 * kTick)), 0);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.r.BoxText(0).find("bad.pck"), std::string::npos) << f.r.BoxText(0);
  EXPECT_TRUE(f.r.Stopped());
}

TEST(MediaVolume, FadeOverTicksInTheOutput) {
  MediaRun f;
  f.Put(f.game + "/LOOP.WAV", SineWave8(22050, 22050, 64));
  // Wave volume 1000, a fade of -8192 every 2 ticks with end action 1: the
  // fader reaches 0 after 16 ticks and the sound stops.
  ASSERT_TRUE(
      f.Load("let v[100], 0\n_mixer_init v[100]\nload_wav 0, \"loop.wav\"\nplay_wav 0, 9\n"
             "_mixer_set_wave_fade_end 1\n_mixer_set_wave_fade -8192, 2\n"))
      << f.r.error;
  f.r.Steps(40);
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  // The play starts in tick 1; the fader steps in every second tick after,
  // so tick 2k + 1 holds k steps: 16384 × (65535 - 8192 k) / 65535.
  for (int k : {0, 1, 3, 5, 7}) {
    double want = 16384.0 * (65535 - 8192 * k) / 65535;
    EXPECT_NEAR(f.Peak(2 * k + 1, 2 * k + 2), want, 400) << k;
  }
  EXPECT_EQ(f.Peak(16, 40), 0);
  EXPECT_EQ(f.e.media.volume[kVolWave].fader, 0);
  EXPECT_EQ(f.e.media.wave.playing_slot, -1);
}

TEST(MediaVolume, NoControlMethodLeavesTheLevelAlone) {
  // Volume 0 on the wave channel: silent with the automatic method, full
  // with "no control" (wave method 2), played twice from one slot.
  for (int method : {0, 2}) {
    MediaRun f;
    f.Put(f.game + "/LOOP.WAV", SineWave8(22050, 22050, 64));
    ASSERT_TRUE(f.Load("let v[115], " + std::to_string(method) +
                       "\n_mixer_init v[100]\n_mixer_set_wave_vol 0\nload_wav 0, \"loop.wav\"\n"
                       "play_wav 0, 1\nwait 100\nplay_wav 0, 1\n"))
        << f.r.error;
    f.r.Steps(20);
    EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
    EXPECT_NEAR(f.Peak(2, 20), method == 2 ? 16384 : 0, 400) << method;
  }
}

TEST(MediaVolume, EverySubCommandOfTheTwoLibrariesRuns) {
  // Each named sub-command of the mixer library and the CD part of the
  // cdda/avi library, with zeros and a variable for its operands, runs
  // without the library's "undefined" box.
  std::string src;
  int n = 0;
  for (const CommandInfo& c : AllCommands()) {
    bool cd = c.opcode == 0x0e4 && (c.sub <= 2 || c.sub >= 9);
    if (c.opcode != 0x0e1 && !cd) continue;
    src += c.name;
    for (const char* k = c.operands; *k; ++k)
      src += std::string(k == c.operands ? " " : ", ") + (*k == 'r' ? "v[50]" : "0");
    src += "\n";
    ++n;
  }
  EXPECT_EQ(n, 33 + 6);
  MediaRun f;
  ASSERT_TRUE(f.Load(src)) << f.r.error;
  f.r.Steps(10);
  for (size_t i = 0; i < f.r.BoxCount(); ++i) ADD_FAILURE() << f.r.BoxText(i);
  EXPECT_FALSE(f.r.Stopped());
}

TEST(MediaVolume, SwitchingAwayGivesTheStartUpLevelBackWhereFlagged) {
  MediaRun f;
  f.Put(f.game + "/LOOP.WAV", SineWave8(22050, 22050, 64));
  // Wave restores (switch 0), MIDI does not (switch 1); wave at volume 250.
  ASSERT_TRUE(
      f.Load("let v[111], 1\n_mixer_init v[100]\n_mixer_set_wave_vol 250\nload_wav 0, \"loop.wav\"\n"
             "play_wav 0, 9\n"))
      << f.r.error;
  f.e.runtime.input_enabled = 1;
  f.r.Steps(5);
  EXPECT_NEAR(f.Peak(3, 5), 16384 / 4, 150);
  f.e.runtime.input_enabled = 0;
  MediaOnActivate(f.e, false);
  f.r.Steps(5);
  EXPECT_NEAR(f.Peak(7, 10), 16384, 400);
  f.e.runtime.input_enabled = 1;
  MediaOnActivate(f.e, true);
  f.r.Steps(5);
  EXPECT_NEAR(f.Peak(12, 15), 16384 / 4, 150);
  EXPECT_EQ(f.e.media.volume[kVolWave].restore, 1);
  EXPECT_EQ(f.e.media.volume[kVolMidi].restore, 0);
}

TEST(MediaCd, DriveDialogListsTheConfiguredDrives) {
  MediaRun f;
  f.e.storage.game_drive = 'C';
  f.e.storage.drive_dir[16] = "/tmp";
  auto items = CdDriveDialogItems(f.e);
  ASSERT_EQ(items.size(), 27u);
  EXPECT_EQ(items[0], "自动设置(由OS设置)");
  EXPECT_EQ(items[3], "C:硬盘");
  EXPECT_EQ(items[17], "Q:CD-ROM");
  EXPECT_EQ(items[1], "A:不存在的驱动器");
}

TEST(MediaVolume, TheDialogsAnswerThroughTheirHooks) {
  MediaRun f;
  ASSERT_TRUE(f.Load("_mixer_init v[100]\n_mixer_dialog v[100]\n_select_cdda_drive v[1], v[2], -1\n")) << f.r.error;
  f.e.runtime.input_enabled = 1;
  f.e.hooks.volume_dialog = [](Engine& e) {
    VolumeDialogRow cdda = VolumeDialogRowOf(e, kVolCdda);
    ASSERT_EQ(cdda.methods.size(), 14u);
    EXPECT_STREQ(cdda.methods[2], "控制CD-ROM光驱内部音量");
    EXPECT_STREQ(cdda.methods[8], "使用混音器控制音量(CD音频,mixerOpen)");
    EXPECT_EQ(cdda.volume, 1000);
    EXPECT_TRUE(cdda.restore);
    VolumeDialogSlide(e, kVolWave, 500);
    VolumeDialogCheckRestore(e, kVolMain, false);
    VolumeDialogChooseMethod(e, kVolMidi, 2);  // no control
    VolumeDialogChooseMethod(e, kVolCdda, 2);  // the drive's own volume warns first
  };
  int32_t asked = 0;
  f.e.hooks.drive_dialog = [&](Engine&, const std::vector<std::string>& items, int32_t current, int32_t* chosen) {
    asked = current;
    EXPECT_EQ(items.size(), 27u);
    *chosen = 16;
    return true;
  };
  f.r.Steps(4);
  EXPECT_EQ(f.r.Var(101), 1);  // main: do not restore
  EXPECT_EQ(f.r.Var(110), 2);
  EXPECT_EQ(f.e.media.volume[kVolWave].line, 32768u);
  EXPECT_EQ(f.e.media.volume[kVolMidi].device, VolumeDevice::kNone);
  EXPECT_EQ(asked, -1);
  EXPECT_EQ(f.r.Var(1), 1);
  EXPECT_EQ(f.r.Var(2), 16);
  ASSERT_GE(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.r.BoxText(0).rfind("【CD-ROMドライブ内部のボリュームをコントロールする】場合、\n", 0), 0u);
  EXPECT_EQ(f.r.Var(105), 2);
}

// The drive's own volume: the units' "Volume Settings" in the registry store.
constexpr char kUnitKey[] = "2:\\System\\CurrentControlSet\\Control\\MediaResources\\mci\\cdaudio\\unit ";

uint32_t UnitLevel(Engine& e, int unit) {
  uint8_t v[8] = {};
  size_t n = 0;
  std::string path = kUnitKey + std::to_string(unit) + "\\Volume Settings";
  if (!RegExists(e, path.c_str()) || !RegReadValue(e, path.c_str(), v, sizeof(v), &n) || n != 8 ||
      Le32(ByteSpan(v), 0) != static_cast<uint32_t>(unit))
    return 999;
  return Le32(ByteSpan(v), 4);
}

TEST(MediaVolume, DriveUnitsKeepTheDrivesVolumeInTheRegistry) {
  MediaRun f;
  // No unit yet: the drive count dialog says three, each starts at 255.
  int asked = 0;
  f.e.hooks.drive_count_dialog = [&](Engine&, const std::vector<std::string>& items, int32_t* n) {
    ++asked;
    EXPECT_EQ(items.size(), 8u);
    EXPECT_EQ(items[3], "3台");
    *n = 3;
    return true;
  };
  ASSERT_TRUE(f.Load("let v[105], 2\n_mixer_init v[100]\n_mixer_get_cdda_vol v[1]\n_mixer_set_cdda_vol 500\n"))
      << f.r.error;
  f.e.runtime.input_enabled = 1;
  f.r.Steps(2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f.r.Var(1), 1000);
  // L = 32768; 32768 × 65535 / 16776960 = 128.
  for (int d = 0; d < 3; ++d) EXPECT_EQ(UnitLevel(f.e, d), 128u) << d;
  EXPECT_EQ(UnitLevel(f.e, 3), 999u);
  EXPECT_EQ(f.e.media.cd.drive_level, 128);
  // Switched away, the restoring channel gives the start-up levels back.
  f.e.runtime.input_enabled = 0;
  MediaOnActivate(f.e, false);
  EXPECT_EQ(UnitLevel(f.e, 1), 255u);
  EXPECT_EQ(f.e.media.cd.drive_level, 255);

  // A later run finds the units and starts from unit 0's level.
  MediaRun g;
  uint8_t v[8] = {0, 0, 0, 0, 51, 0, 0, 0};
  ASSERT_EQ(RegSetBinary(g.e, (kUnitKey + std::string("0\\Volume Settings")).c_str(), v, 8), 1);
  g.e.hooks.drive_count_dialog = [&](Engine&, const std::vector<std::string>&, int32_t*) { return ++asked, true; };
  ASSERT_TRUE(
      g.Load("let v[105], 2\n_mixer_init v[100]\n_mixer_get_cdda_vol v[1]\n_mixer_set_cdda_vol 1000\n"
             "_set_cdda_drive 5\n_mixer_set_cdda_vol 900\ncd_play v[3], 2, 0, 0, 0, 3, 0, 0, 0, 1\n"))
      << g.r.error;
  g.e.runtime.input_enabled = 1;
  g.r.Steps(2);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g.r.Var(1), 200);  // 51 × 1000 / 255
  // Drive F: is no CD drive here: it does not open, and says so when the
  // volume is given to it.
  EXPECT_EQ(UnitLevel(g.e, 0), 230u);  // 58982 × 65535 / 16776960
  ASSERT_EQ(g.r.BoxCount(), 1u);
  EXPECT_EQ(g.r.BoxText(0), "このドライブは CD オーディオに使えません (TEST.SO4)");
  EXPECT_EQ(g.r.Var(3), 263);
}

TEST(MediaVolume, DriveMethodWithoutTheCdAudioKeyFails) {
  MediaRun f;
  ASSERT_EQ(RegDelete(f.e, "2:\\System\\CurrentControlSet\\Control\\MediaResources\\mci\\cdaudio"), 1);
  ASSERT_TRUE(f.Load("let v[105], 2\n_mixer_init v[100]\n_mixer_set_cdda_vol 500\n")) << f.r.error;
  f.r.Steps(2);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  // Characters the code page lacks show as question marks.
  EXPECT_EQ(f.r.BoxText(0), Cp932ToUtf8(Utf8ToCp932("【CD-ROM光驱内部音量控制】设置失败")));
  EXPECT_EQ(f.e.media.volume[kVolCdda].unit_count, 0);
  EXPECT_FALSE(f.r.Stopped());
}

TEST(MediaVolume, MixerLibraryValuesAndErrors) {
  MediaRun f;
  ASSERT_TRUE(
      f.Load("let v[100], 0\nlet v[101], 1\n_mixer_init v[100]\n_mixer_set_midi_vol 500\n"
             "_mixer_get_midi_vol v[1]\n_set_cdda_fader_vol 1234, 0\n_get_cdda_fader_vol v[2], v[3]\n"
             "_mixer_get_cdda_fader_vol v[4]\n_mixer_dialog v[110]\n_mixer_set_wave_vol 65536\n"))
      << f.r.error;
  f.r.Steps(3);
  EXPECT_EQ(f.r.Var(1), 500);
  EXPECT_EQ(f.r.Var(2), 1234);
  EXPECT_EQ(f.r.Var(3), 0);
  EXPECT_EQ(f.r.Var(4), 1234);
  EXPECT_EQ(f.r.Var(111), 1);  // main's "do not restore" read from v[101] and written back
  EXPECT_EQ(f.r.Var(116), 0);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.r.BoxText(0).find("_mixer_set_wave_vol"), std::string::npos);
  EXPECT_TRUE(f.r.Stopped());
}

class MediaMidi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindSystemSoundFont().empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    // 0.4 s of a held chord (120 bpm, 480 ticks a quarter): 25 ticks.
    MidiBuilder t;
    t.Program(0, 0, 19).Note(0, 0, 60, 110, 384).Note(0, 0, 67, 110, 384).End(384);
    f.Put(f.game + "/SONG.MID", MidiFileOf(480, {t}));
  }
  MediaRun f;
};

TEST_F(MediaMidi, PlaysForItsLengthThenRepeatsWithoutAGap) {
  ASSERT_TRUE(f.Load("play_midi \"song.mid\", 2\n")) << f.r.error;
  f.r.Steps(30);
  EXPECT_EQ(f.e.media.midi.playing, 1);  // in its second pass
  f.r.Steps(40);
  EXPECT_EQ(f.e.media.midi.playing, 0);
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  for (int t = 1; t < 49; ++t) EXPECT_GT(f.Peak(t, t + 1), 300) << "tick " << t;
  EXPECT_LE(f.LastLoudTick(10), 51);
}

TEST_F(MediaMidi, StopEndsWithoutNotificationAndMissingFileAsks) {
  ASSERT_TRUE(
      f.Load("play_midi \"song.mid\", 0\nwait 1000\nstop_midi\nget_midi_playing v[1]\nwait 200\n"
             "play_midi \"none.mid\", 1\n"))
      << f.r.error;
  f.host.QueueAnswer(kIdCancel);
  f.r.Steps(50);
  EXPECT_EQ(f.e.media.midi.playing, 1);  // endless
  f.r.Steps(30);
  EXPECT_EQ(f.r.Var(1), 0);
  int after = static_cast<int>(f.out.size() / (2 * kTick));
  EXPECT_EQ(f.Peak(after - 10, after), 0);
  EXPECT_EQ(f.e.media.midi.playing, 0);
  f.r.Steps(30);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.r.BoxText(0).find("PlayMciMidiFIle"), std::string::npos);
  EXPECT_TRUE(f.r.Stopped());
}

TEST(MediaCd, TracksFromFilesRangesRepeatsAndWait) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  MediaRun f;
  std::filesystem::create_directories(f.game + "/CDDA");
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 " + f.game + "/CDDA/track02.ogg synth 3 sine 440 gain -6"));
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 " + f.game + "/CDDA/Track_3.flac synth 2 sine 880 gain -6"));
  // The table; then 2:00:01:00 to 3:00:00:30 (1.4 s) twice, waited for.
  ASSERT_TRUE(
      f.Load("_get_cdda_toc v[1]\n_get_cdda_track_count v[2]\n_get_cdda_track v[3], v[4], 2\n"
             "_get_cdda_track v[5], v[6], 3\n_get_cdda_track v[7], v[8], 4\n"
             "cd_play v[9], 2, 0, 2, 0, 3, 0, 0, 30, 2\ncd_get_playing v[10]\ncd_wait\n"
             "cd_get_playing v[11]\nlet v[12], 1\ncd_play v[13], 5, 0, 0, 0, 5, 0, 1, 0, 1\n"
             "_set_cdda_drive 30\n_get_cdda_drive v[14]\n"))
      << f.r.error;
  f.r.Steps(250);
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  EXPECT_EQ(f.r.Var(1), 0);
  EXPECT_EQ(f.r.Var(2), 3);
  EXPECT_EQ(f.r.Var(3), 0x000600);  // 00:06:00 after a 4-second data track
  EXPECT_EQ(f.r.Var(4), 0x000300);  // 00:03:00
  EXPECT_EQ(f.r.Var(5), 0x000900);  // 00:09:00
  EXPECT_EQ(f.r.Var(6), 0x000200);
  EXPECT_EQ(f.r.Var(7), 0);  // beyond the table: zeros
  EXPECT_EQ(f.r.Var(8), 0);
  EXPECT_EQ(f.r.Var(9), 0);
  EXPECT_EQ(f.r.Var(10), 1);
  EXPECT_EQ(f.r.Var(11), 0);
  EXPECT_EQ(f.r.Var(12), 1);
  EXPECT_NE(f.r.Var(13), 0);   // track 5 does not exist
  EXPECT_EQ(f.r.Var(14), -1);  // drive 30 refused
  // 2 × 1.4 s = 175 ticks of sound: 440 Hz for 1 s, then 880 Hz for 0.4 s.
  int last = f.LastLoudTick(1000);
  EXPECT_GE(last, 174);
  EXPECT_LE(last, 176);
  auto crossings = [&](size_t tick) {
    int n = 0;
    for (size_t i = tick * kTick + 1; i < (tick + 10) * kTick; ++i) n += (f.out[2 * i - 2] < 0) != (f.out[2 * i] < 0);
    return n;
  };
  EXPECT_NEAR(crossings(20), 440 * 2 * 0.16, 4);
  EXPECT_NEAR(crossings(70), 880 * 2 * 0.16, 4);
  EXPECT_NEAR(crossings(90), 440 * 2 * 0.16, 4);  // the second pass
}

}  // namespace

TEST(MediaCd, AMappedDriveLoopsUntilStoppedAndTheStopEndsIt) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  MediaRun f;
  const std::string disc = f.root + "/disc";
  std::filesystem::create_directories(disc);
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 " + disc + "/track02.wav synth 2 sine 440 gain -6"));
  f.e.storage.drive_dir[16] = disc;
  // The first second of track 2 without end, stopped after 1.6 s.
  ASSERT_TRUE(
      f.Load("_set_cdda_drive 16\ncd_play v[1], 2, 0, 0, 0, 2, 0, 1, 0, 0\nwait 1600\ncd_stop\n"
             "cd_get_playing v[2]\nwait 1000\ncd_get_playing v[3]\n"))
      << f.r.error;
  f.r.Steps(170);
  EXPECT_EQ(f.r.Var(1), 0);
  EXPECT_EQ(f.r.Var(2), 0);
  EXPECT_EQ(f.r.Var(3), 0);
  EXPECT_GT(f.Peak(70, 90), 1000);  // the second pass
  int last = f.LastLoudTick(1000);
  EXPECT_GE(last, 99);
  EXPECT_LE(last, 102);
}
