// --audio-out: a headless run writes its mixed sound, one tick of samples
// per engine step, as a 48 kHz 16-bit stereo WAVE file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/wav.h"
#include "media/audio_source.h"
#include "test_player_game.h"

namespace {

TEST(AudioOut, RunWritesItsSoundAtTheRightLengthAndLevel) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  // One second of a 22050 Hz 8-bit mono sine at a quarter of full scale.
  std::vector<uint8_t> s(22050);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<uint8_t>(0x80 + std::lround(32 * std::sin(2 * M_PI * 441 * i / 22050.0)));
  g.File("BEEP.WAV", BuildWaveImage(PcmFormat(1, 22050, 8), s));
  ASSERT_TRUE(g.Script("INIT.SO4", "load_wav 7, \"beep.wav\"\nplay_wav 7, 1\nwait 100000\n"));
  std::string out = g.dir + "out.wav";
  g.Run({"--ticks", "100", "--audio-out", out});
  std::string bytes = g.Read(out);
  std::vector<uint8_t> file(bytes.begin(), bytes.end());
  WaveInfo info;
  std::string why;
  ASSERT_TRUE(ParseWave(file, &info, &why)) << why;
  EXPECT_EQ(info.format.sample_rate, 48000u);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_EQ(info.format.bits, 16);
  const size_t frames = info.data_size / 4;
  EXPECT_EQ(frames % kMixFramesPerTick, 0u);
  EXPECT_GE(frames, 99 * kMixFramesPerTick);
  // Sound for one second from where it starts, both sides at 8192.
  auto sample = [&](size_t f, int ch) {
    int16_t v;
    std::memcpy(&v, file.data() + info.data_offset + f * 4 + ch * 2, 2);
    return int{v};
  };
  size_t first = frames, last = 0;
  int peak_l = 0, peak_r = 0;
  for (size_t f = 0; f < frames; ++f) {
    int l = std::abs(sample(f, 0)), r = std::abs(sample(f, 1));
    if (l > 500) first = std::min(first, f), last = f;
    peak_l = std::max(peak_l, l);
    peak_r = std::max(peak_r, r);
  }
  ASSERT_LT(first, frames);
  EXPECT_NEAR(static_cast<double>(last - first), 48000, 120);
  EXPECT_NEAR(peak_l, 8192, 300);
  EXPECT_NEAR(peak_r, 8192, 300);
}

}  // namespace
