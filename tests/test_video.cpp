// Videos of the cdda/avi library on a headless engine: the picture on the
// composed screen at a given tick, the sound in the mixed output (what
// --audio-out writes), the end, repeats, stop, the opening tests and the
// error texts. The clips are made by ffmpeg in the test's directory.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "media/mci_errors.h"
#include "media/video_playback.h"
#include "platform/video_queue.h"
#include "runtime/run_modes.h"
#include "runtime/startup.h"
#include "test_storage_fixture.h"
#include "video_test_files.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

struct VideoRun : StorageFixture {
  std::vector<int16_t> out;
  explicit VideoRun(int32_t w = 160, int32_t h = 120) {
    e.media.capture = &out;
    main_w = w;
    main_h = h;
  }
  int32_t main_w, main_h;

  bool Load(const std::string& src) {
    if (!r.Load(src + "wait 1000000\n")) return false;
    RegisterRunModes(e);
    InstallEngineHooks(e);
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    return CreateMainSurface(e, main_w, main_h) != 0;
  }
  bool Clip(const std::string& name, const VideoSpec& s) { return MakeVideo(game + "/" + name, s); }
  // The composed screen at canvas (x, y) as 0xRRGGBB.
  uint32_t Screen(int x, int y) {
    SurfaceView v = ComposeFrame(e);
    const uint8_t* p = v.bits + static_cast<size_t>(y) * v.stride + x * 3;
    return p[2] << 16 | p[1] << 8 | p[0];
  }
  // Canvas (x, y) of window n's client point (x, y).
  uint32_t InWindow(int n, int x, int y) {
    const Layer& l = e.graphics.windows[n].layer;
    return Screen(l.x + x, l.y + y);
  }
};

// Lossy codecs: each channel within a margin.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 48)
      return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
  return ::testing::AssertionSuccess();
}

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  }
};

TEST_F(Video, PicturesFollowTheTicksThenRepeatAndTheWaitEnds) {
  VideoRun f;
  ASSERT_TRUE(f.Clip("CLIP.AVI", {{kRed, kGreen, kBlue, kWhite, kYellow}}));
  // 10 pictures a second: picture k is due from 100k ms; the play starts in
  // step 1's slice, so step s shows what is due at 16 (s - 1) ms.
  ASSERT_TRUE(
      f.Load("create_window 1, 1, 20, 10, 64, 48, 0, 0\n"
             "_play_video v[1], \"clip.avi\", 1, 0, 0, 0, 0, 0, 0, 2\n_get_video_playing v[2]\n_wait_video\n"
             "_get_video_playing v[3]\nlet v[4], 1\n"))
      << f.r.error;
  struct At {
    int step;
    uint32_t colour;
  };
  const At seen[] = {{2, kRed},     {7, kRed},  {8, kGreen},  {14, kBlue},  {20, kWhite},
                     {33, kYellow}, {34, kRed}, {40, kGreen}, {64, kYellow}};
  int done = 0;
  for (const At& a : seen) {
    f.r.Steps(a.step - done);
    done = a.step;
    EXPECT_TRUE(Near(f.InWindow(1, 32, 24), a.colour)) << "step " << a.step;
  }
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  EXPECT_EQ(f.r.Var(1), 0);
  EXPECT_EQ(f.r.Var(2), 1);
  EXPECT_EQ(f.r.Var(4), 0);
  // Two passes of 500 ms: the second ends in step 33 + 32.
  EXPECT_EQ(f.e.media.video.playing, 1);
  f.r.Steps(2);
  EXPECT_EQ(f.e.media.video.playing, 0);
  EXPECT_EQ(f.r.Var(3), 0);
  EXPECT_EQ(f.r.Var(4), 1);
  // The window's own (black) picture is back.
  EXPECT_EQ(f.InWindow(1, 32, 24), 0u);
}

TEST_F(Video, SoundGoesToTheOutputAndTimesThePictures) {
  VideoRun f;
  VideoSpec s;
  s.colours = {kRed, kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue, kBlue};
  s.fps = 25;
  s.codec = "mpeg1video";
  s.tone_hz = 440;
  ASSERT_TRUE(f.Clip("MOVIE.MPG", s));
  ASSERT_TRUE(f.Load("_play_video v[1], \"movie.mpg\", 0, 0, 0, 0, 0, 1, 0, 1\n")) << f.r.error;
  f.r.Steps(6);
  EXPECT_EQ(f.r.Var(1), 0);
  EXPECT_TRUE(Near(f.Screen(32, 24), kRed));
  f.r.Steps(10);  // 240 ms of sound played
  EXPECT_TRUE(Near(f.Screen(32, 24), kBlue));
  f.r.Steps(24);
  EXPECT_EQ(f.e.media.video.playing, 0);
  // The tone over the play, silence after it.
  auto crossings = [&](size_t tick, size_t ticks) {
    int n = 0;
    for (size_t i = tick * kMixFramesPerTick + 1; i < (tick + ticks) * kMixFramesPerTick; ++i)
      n += (f.out[2 * i - 2] < 0) != (f.out[2 * i] < 0);
    return n;
  };
  ASSERT_GE(f.out.size(), 40 * kMixFramesPerTick * 2);
  EXPECT_NEAR(crossings(4, 10), 440 * 2 * 0.16, 6);
  int peak = 0;
  for (size_t i = 36 * kMixFramesPerTick * 2; i < f.out.size(); ++i) peak = std::max(peak, std::abs(int{f.out[i]}));
  EXPECT_LT(peak, 100);
}

TEST_F(Video, TheSoundFollowsTheWaveVolume) {
  VideoSpec s;
  s.colours.assign(10, kRed);
  s.fps = 25;
  s.codec = "mpeg1video";
  s.tone_hz = 440;
  auto peak = [&](const std::string& volume) {
    VideoRun f;
    EXPECT_TRUE(f.Clip("MOVIE.MPG", s));
    EXPECT_TRUE(f.Load("let v[100], 0\n_mixer_init v[100]\n" + volume +
                       "_play_video v[1], \"movie.mpg\", 0, 0, 0, 0, 0, 1, 0, 1\n"))
        << f.r.error;
    f.r.Steps(16);
    int p = 0;
    for (size_t i = 4 * kMixFramesPerTick * 2; i < 14 * kMixFramesPerTick * 2 && i < f.out.size(); ++i)
      p = std::max(p, std::abs(int{f.out[i]}));
    return p;
  };
  int full = peak(""), half = peak("_mixer_set_wave_fader_vol 32768\n"), midi = peak("_mixer_set_midi_vol 0\n");
  EXPECT_GT(full, 1000);
  EXPECT_NEAR(half, full / 2, full / 20);
  EXPECT_EQ(midi, full);
}

TEST_F(Video, StopEndsAnEndlessPlayAtOnceWithoutAnEnd) {
  VideoRun f;
  ASSERT_TRUE(f.Clip("LOOP.AVI", {{kGreen, kBlue, kWhite}}));
  ASSERT_TRUE(
      f.Load("_play_video v[1], \"loop.avi\", 0, 8, 8, 0, 0, 0, 5, 0\nwait 1000\n_get_video_playing v[2]\n"
             "_stop_video\n_get_video_playing v[3]\n_wait_video\nlet v[4], 1\n"))
      << f.r.error;
  f.r.Steps(30);
  EXPECT_TRUE(f.e.graphics.screen.video.shown);
  f.r.Steps(40);
  EXPECT_EQ(f.r.Var(1), 0);
  EXPECT_EQ(f.r.Var(2), 1);  // three passes of 300 ms so far, still going
  EXPECT_EQ(f.r.Var(3), 0);
  EXPECT_EQ(f.r.Var(4), 1);
  EXPECT_FALSE(f.e.graphics.screen.video.shown);
  EXPECT_EQ(f.Screen(16, 16), 0u);
  f.r.Steps(30);
  EXPECT_EQ(f.e.media.video.playing, 0);
}

TEST_F(Video, OpeningTestsAndFailuresLeaveTheRunningVideo) {
  VideoRun f;
  ASSERT_TRUE(f.Clip("CLIP.AVI", {{kRed, kGreen}}));
  f.Put(f.game + "/TEXT.AVI", std::string("this is not a video\n"));
  std::string clip = f.Get(f.game + "/CLIP.AVI");
  f.Put(f.game + "/CUT.AVI", clip.substr(0, clip.size() / 4));
  ASSERT_TRUE(
      f.Load("_play_video v[1], \"nothere.avi\", 0, 0, 0, 0, 0, 0, 0, 1\n"
             "_play_video v[2], \"text.avi\", 0, 0, 0, 0, 0, 0, 0, 1\n"
             "_play_video v[3], \"cut.avi\", 0, 0, 0, 0, 0, 0, 0, 1\n"
             "_play_video v[4], \"clip.avi\", 300, 0, 0, 0, 0, 0, 0, 1\n"
             "_play_video v[5], \"clip.avi\", 0, 0, 0, -5, 10, 0, 0, 1\n"
             "_check_video v[6], \"clip.avi\", 0, 0\n_check_video v[7], \"nothere.avi\", 0, 1\n"
             "_play_video v[8], \"clip.avi\", 0, 0, 0, 0, 0, 0, 0, 0\n"
             "_play_video v[9], \"nothere.avi\", 0, 0, 0, 0, 0, 0, 0, 1\n_get_video_playing v[10]\n"
             "_check_video v[11], \"text.avi\", 0, 0\n_get_video_playing v[12]\n"))
      << f.r.error;
  f.r.Steps(3);
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  const int32_t want[] = {
      -1, kMciErrorBadVideo, kMciErrorBadVideo, kMciErrorNoWindow, kMciErrorBadRect, 0, -1, 0, -1, 1, kMciErrorBadVideo,
      1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f.r.Var(i + 1), want[i]) << "v[" << i + 1 << "]";
  EXPECT_NE(f.e.log.last.find("TEXT.AVI"), std::string::npos) << f.e.log.last;
  EXPECT_TRUE(Near(f.Screen(10, 10), kRed));
}

TEST_F(Video, LargeVideosAreScaledIntoTheirWindowRectanglesStretchAndFullScreenFits) {
  VideoRun f(160, 100);
  ASSERT_TRUE(f.Clip("CLIP.AVI", {{kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}}));
  ASSERT_TRUE(f.Load("create_window 2, 1, 100, 40, 32, 24, 0, 0\n")) << f.r.error;
  f.r.Steps(1);
  std::string path = f.game + "/CLIP.AVI";
  // 64 x 48 into a 32 x 24 window: all of it, at half size.
  ASSERT_EQ(PlayVideo(f.e, path, VideoPlace{2, 0, 0, 0, 0, 0}, 0, 1), 0);
  f.r.Steps(2);
  EXPECT_TRUE(Near(f.InWindow(2, 31, 23), kWhite));
  EXPECT_TRUE(Near(f.InWindow(2, 0, 0), kWhite));
  EXPECT_EQ(f.e.media.video.w, 32);
  // A rectangle of the main window: stretched into it, nothing outside.
  ASSERT_EQ(PlayVideo(f.e, path, VideoPlace{0, 10, 50, 20, 10, 0}, 0, 1), 0);
  f.r.Steps(2);
  EXPECT_TRUE(Near(f.Screen(10, 50), kWhite));
  EXPECT_TRUE(Near(f.Screen(29, 59), kWhite));
  EXPECT_EQ(f.Screen(30, 55), 0u);
  EXPECT_EQ(f.Screen(9, 55), 0u);
  EXPECT_EQ(f.InWindow(2, 16, 12), 0u);  // the window's own picture again
  // Full screen: 4:3 into 160 x 100 is 133 x 100, centred on black, over
  // every window.
  ASSERT_EQ(PlayVideo(f.e, path, VideoPlace{2, 0, 0, 0, 0, 1}, 0, 1), 0);
  f.r.Steps(2);
  EXPECT_TRUE(Near(f.Screen(80, 50), kWhite));
  EXPECT_TRUE(Near(f.InWindow(2, 16, 12), kWhite));
  EXPECT_EQ(f.Screen(5, 50), 0u);
  EXPECT_EQ(f.Screen(155, 50), 0u);
}

TEST_F(Video, OddSizesAndPixelFormatsAreConverted) {
  struct Case {
    const char* name;
    const char* codec;
    const char* pix_fmt;
  };
  const Case cases[] = {
      {"RAW.AVI", "rawvideo", "bgr24"}, {"PAL.AVI", "rawvideo", "pal8"}, {"RGB15.AVI", "rawvideo", "rgb555le"}};
  for (const Case& c : cases) {
    VideoRun f;
    VideoSpec s;
    s.colours = {kYellow, kYellow, kYellow};
    s.width = 15;
    s.height = 9;
    s.codec = c.codec;
    s.pix_fmt = c.pix_fmt;
    ASSERT_TRUE(f.Clip(c.name, s)) << c.name;
    ASSERT_TRUE(f.Load("")) << f.r.error;
    // Without a width the position is not used: the window's origin.
    ASSERT_EQ(PlayVideo(f.e, f.game + "/" + c.name, VideoPlace{0, 3, 4, 0, 0, 0}, 0, 1), 0) << c.name;
    f.r.Steps(2);
    EXPECT_TRUE(Near(f.Screen(0, 0), kYellow)) << c.name;
    EXPECT_TRUE(Near(f.Screen(14, 0), kYellow)) << c.name;
    EXPECT_TRUE(Near(f.Screen(0, 8), kYellow)) << c.name;
    EXPECT_EQ(f.Screen(15, 8), 0u) << c.name;
    EXPECT_EQ(f.Screen(14, 9), 0u) << c.name;
  }
}

TEST_F(Video, DestroyingItsWindowStopsTheVideoFirst) {
  VideoRun f;
  ASSERT_TRUE(f.Clip("CLIP.AVI", {{kRed, kRed, kRed, kRed, kRed, kRed}}));
  ASSERT_TRUE(
      f.Load("create_window 3, 1, 0, 0, 64, 48, 0, 0\n_play_video v[1], \"clip.avi\", 3, 0, 0, 0, 0, 0, 0, 0\n"
             "wait 100\ndestroy_window 3\n_get_video_playing v[2]\n"))
      << f.r.error;
  f.r.Steps(4);
  EXPECT_TRUE(f.e.graphics.screen.video.shown);
  f.r.Steps(10);
  EXPECT_EQ(f.r.Var(1), 0);
  EXPECT_EQ(f.r.Var(2), 0);
  EXPECT_FALSE(f.e.graphics.screen.video.shown);
  EXPECT_EQ(f.e.media.video.queue, nullptr);
}

TEST(VideoErrorText, CutToItsSizeOnCharacterBoundaries) {
  ScriptRun r;
  ASSERT_TRUE(
      r.Load("_get_mci_error_text 1, 0, 16, 0\n_get_mci_error_text 2, 2, 100, 12345\n"
             "_get_mci_error_text 3, 0, 0, 296\n_get_mci_error_text 4, 0, 1, 296\n"))
      << r.error;
  r.SetStr(2, "ab");
  r.SetStr(3, "keep");
  r.SetStr(4, "gone");
  r.Steps(1);
  // "エラーはありません。" cut to 15 bytes keeps 7 whole characters.
  EXPECT_EQ(r.Str(1), "\x83\x47\x83\x89\x81\x5B\x82\xCD\x82\xA0\x82\xE8\x82\xDC");
  EXPECT_EQ(r.Str(2).substr(2, 4), "\x95\x73\x96\xBE");  // "不明" at offset 2
  EXPECT_EQ(r.Str(3), "keep");
  EXPECT_EQ(r.Str(4), "");
  EXPECT_EQ(r.BoxCount(), 0u);
}

TEST(VideoQueueHandOver, LockStepWaitsForTheDecoderAndCloseReleasesIt) {
  VideoQueueLimits lim;
  lim.pictures = 1;
  lim.hard_pictures = 3;
  auto q = std::make_shared<VideoQueue>(true, lim);
  std::atomic<int> pushed{0};
  std::thread decoder([&] {
    for (int i = 0; i < 100; ++i) {
      VideoPicture p;
      p.pts_us = i;
      if (!q->PushPicture(std::move(p))) return;
      ++pushed;
    }
  });
  // The consumer's wait lets the decoder past its limit; the queue holds
  // the first picture, whatever the timing.
  int64_t pts = -1;
  ASSERT_TRUE(q->FrontPts(&pts));
  EXPECT_EQ(pts, 0);
  VideoPicture p;
  ASSERT_TRUE(q->PopPicture(&p));
  EXPECT_TRUE(q->FrontPts(&pts));
  EXPECT_GE(pts, 1);
  q->Close();  // the blocked decoder returns
  decoder.join();
  EXPECT_LE(pushed.load(), 3);  // never past its limit once the need was met
  EXPECT_FALSE(q->FrontPts(&pts));
}

TEST(VideoQueueHandOver, InAWindowSoundBehindPicturesDoesNotStall) {
  VideoQueueLimits lim;
  lim.pictures = 1;
  VideoQueue q(false, lim);
  std::thread decoder([&] {
    for (int i = 0; i < 5; ++i) {
      VideoPicture p;
      p.pts_us = i;
      if (!q.PushPicture(std::move(p))) return;
    }
    std::vector<float> sound(2 * 768, 0.5f);
    q.PushSamples(sound.data(), 768);
    q.Finish(false);
  });
  // Nobody takes pictures until the sound's clock moves: the noted gap in
  // the sound lets the decoder past its picture limit to reach the sound.
  std::vector<float> out(2 * 768);
  size_t got = 0;
  for (int i = 0; i < 20000 && got < 768; ++i) {
    got += q.TakeSamples(out.data(), 768 - got);
    if (got < 768) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  q.Close();
  decoder.join();
  EXPECT_EQ(got, 768u);
}

}  // namespace
