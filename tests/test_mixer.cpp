// The mixer and its sources: a converted WAVE, FluidSynth playing a MIDI
// file, CD tracks decoded from files; lengths, levels, repeats, gains.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio_test_files.h"
#include "formats/midi_file.h"
#include "formats/wav.h"
#include "media/audio_file.h"
#include "media/cd_source.h"
#include "media/midi_synth.h"
#include "media/mixer.h"
#include "media/pcm_source.h"
#include "media/resample.h"
#include "media/volume_level.h"
#include "midi_builder.h"

namespace {

// Renders ticks of 16 ms; returns the left channel.
std::vector<int16_t> RenderTicks(Mixer& m, int ticks, std::vector<MixerEvent>* events = nullptr,
                                 std::vector<uint64_t>* event_frames = nullptr) {
  std::vector<int16_t> left;
  std::vector<int16_t> block(kMixFramesPerTick * 2);
  for (int t = 0; t < ticks; ++t) {
    m.Render(block.data(), kMixFramesPerTick);
    for (size_t f = 0; f < kMixFramesPerTick; ++f) left.push_back(block[2 * f]);
    for (auto& e : m.TakeEvents()) {
      if (events) events->push_back(e);
      if (event_frames) event_frames->push_back(m.FramesRendered());
    }
  }
  return left;
}

double Peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int peak = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  return peak;
}

size_t LastLoud(const std::vector<int16_t>& s, int threshold) {
  size_t last = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(static_cast<int>(s[i])) > threshold) last = i;
  return last;
}

TEST(Mixer, WaveAt22050EightBitPlaysItsLengthAndLevel) {
  // One second of a 441 Hz sine of ±64 around 0x80: half of full scale.
  std::vector<uint8_t> samples(22050);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<uint8_t>(0x80 + std::lround(64 * std::sin(2 * M_PI * 441 * i / 22050.0)));
  WaveFormat f = PcmFormat(1, 22050, 8);
  auto pcm = std::make_shared<std::vector<float>>();
  ASSERT_TRUE(ResampleToMix(f, samples, pcm.get()));
  EXPECT_EQ(pcm->size(), 48000u * 2);
  Mixer m;
  uint32_t id = m.Play(MixChannel::kWave, std::make_unique<PcmSource>(pcm, false));
  std::vector<MixerEvent> ev;
  auto out = RenderTicks(m, 70, &ev);
  EXPECT_NEAR(Peak(out, 1000, 47000), 16384, 900);
  EXPECT_NEAR(static_cast<double>(LastLoud(out, 1000)), 48000, 60);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_TRUE(ev[0].final);
  EXPECT_EQ(ev[0].play_id, id);
  EXPECT_FALSE(m.Busy(MixChannel::kWave));

  // Gains: volume 500 and fader 32768 give a quarter of the level.
  m.SetGain(MixChannel::kWave, VolumeOutput(500, 32768));
  m.Play(MixChannel::kWave, std::make_unique<PcmSource>(pcm, true));
  out = RenderTicks(m, 10);
  EXPECT_NEAR(Peak(out, 2 * kMixFramesPerTick, out.size()), 16384 * 0.25, 300);
  // A stop reports nothing.
  m.Stop(MixChannel::kWave);
  ev.clear();
  RenderTicks(m, 3, &ev);
  EXPECT_TRUE(ev.empty());
}

TEST(Mixer, VolumeLevels) {
  EXPECT_EQ(VolumeOutput(500, 65535), 32768u);
  EXPECT_EQ(VolumeOutput(500, 32768), 16384u);
  EXPECT_EQ(VolumeOutput(1000, 65535), 65535u);
  EXPECT_EQ(VolumeOutput(5000, 65535), 65535u);
  EXPECT_EQ(VolumeOutput(-3, 65535), 0u);
  EXPECT_EQ(VolumeOutput(1000, -1), 0u);
  EXPECT_EQ(VolumeOutput(40000, 65535), 65535u);
}

class MidiMixer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string sf = FindSystemSoundFont();
    if (sf.empty()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ASSERT_TRUE(synth_.Load(sf));
    // Half a second of a held organ chord at 120 bpm, 480 ticks a quarter.
    MidiBuilder t;
    t.Program(0, 0, 19).Note(0, 0, 60, 110, 480).Note(0, 0, 64, 110, 480).End(480);
    std::string why;
    auto seq = std::make_shared<MidiSequence>();
    ASSERT_TRUE(ParseMidiFile(MidiFileOf(480, {t}), seq.get(), &why)) << why;
    seq_ = seq;
  }
  MidiSynth synth_;
  std::shared_ptr<const MidiSequence> seq_;
};

TEST_F(MidiMixer, PlaysForItsLengthRepeatsWithoutAGapAndStopsSilently) {
  Mixer m;
  m.Play(MixChannel::kMidi, MakeMidiSource(synth_, seq_, 1));
  std::vector<MixerEvent> ev;
  std::vector<uint64_t> at;
  auto once = RenderTicks(m, 60, &ev, &at);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_TRUE(ev[0].final);
  // The end is reported in the tick that renders frame 24000.
  EXPECT_GE(at[0], 24000u);
  EXPECT_LT(at[0], 24000u + kMixFramesPerTick);
  EXPECT_GT(Peak(once, 2000, 23000), 1000);
  EXPECT_LT(Peak(once, 24000 + kMixFramesPerTick, once.size()), 1);

  // Three passes: two pass ends, then the final one, and sound throughout.
  ev.clear();
  at.clear();
  uint64_t start = m.FramesRendered();
  m.Play(MixChannel::kMidi, MakeMidiSource(synth_, seq_, 3));
  auto three = RenderTicks(m, 120, &ev, &at);
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_FALSE(ev[0].final);
  EXPECT_FALSE(ev[1].final);
  EXPECT_TRUE(ev[2].final);
  EXPECT_LT(at[2] - start - 72000, kMixFramesPerTick);
  // No gap at the loop point: sound in every 5 ms window across it.
  for (size_t w = 22000; w < 28000; w += 240) EXPECT_GT(Peak(three, w, w + 240), 200) << w;

  // Endless, stopped in the middle: no report.
  ev.clear();
  m.Play(MixChannel::kMidi, MakeMidiSource(synth_, seq_, 0));
  RenderTicks(m, 100, &ev);
  EXPECT_EQ(ev.size(), 3u);  // three passes end in 1.6 s
  m.Stop(MixChannel::kMidi);
  ev.clear();
  RenderTicks(m, 10, &ev);
  EXPECT_TRUE(ev.empty());
}

TEST_F(MidiMixer, AFileWithoutLengthEndsEvenWhenEndless) {
  MidiBuilder t;
  t.End(0);
  auto seq = std::make_shared<MidiSequence>();
  std::string why;
  ASSERT_TRUE(ParseMidiFile(MidiFileOf(480, {t}), seq.get(), &why)) << why;
  Mixer m;
  m.Play(MixChannel::kMidi, MakeMidiSource(synth_, seq, 0));
  std::vector<MixerEvent> ev;
  RenderTicks(m, 2, &ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_TRUE(ev[0].final);
}

TEST(CdFiles, TrackFilesDecodeToTheirLength) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  auto dir = AudioScratchDir("cd_files");
  // Two tracks: 2 s of 440 Hz in Ogg Vorbis and 1 s of 880 Hz in FLAC.
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 " + (dir / "track02.ogg").string() + " synth 2 sine 440 gain -6"));
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 " + (dir / "track03.flac").string() + " synth 1 sine 880 gain -6"));
  AudioFile a;
  ASSERT_TRUE(a.Open((dir / "track02.ogg").string(), false));
  EXPECT_NEAR(static_cast<double>(a.LengthFrames()), 96000, 50);
  AudioFile b;
  ASSERT_TRUE(b.Open((dir / "track03.flac").string(), false));
  EXPECT_EQ(b.LengthFrames(), 48000u);

  // From 1.5 s into track 2 to 0.5 s into track 3, twice.
  std::vector<CdSegment> segs = {{(dir / "track02.ogg").string(), false, 72000, 24000},
                                 {(dir / "track03.flac").string(), false, 0, 24000}};
  Mixer m;
  m.Play(MixChannel::kCd, MakeCdSource(segs, 2));
  std::vector<MixerEvent> ev;
  std::vector<uint64_t> at;
  auto out = RenderTicks(m, 130, &ev, &at);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_FALSE(ev[0].final);
  EXPECT_TRUE(ev[1].final);
  EXPECT_LT(at[1] - 96000, kMixFramesPerTick);
  EXPECT_NEAR(Peak(out, 100, 96000), 16384, 800);
  // Zero crossings per 0.25 s: 440 Hz then 880 Hz.
  auto crossings = [&](size_t from) {
    int n = 0;
    for (size_t i = from + 1; i < from + 12000; ++i) n += (out[i - 1] < 0) != (out[i] < 0);
    return n;
  };
  EXPECT_NEAR(crossings(6000), 220, 4);
  EXPECT_NEAR(crossings(30000), 440, 4);
}

}  // namespace
