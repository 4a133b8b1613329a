// The headless audio device: exactly the frames of the virtual time played,
// pulled before each timer tick, on the loop's own thread.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/headless_host.h"

namespace {

// Counts frames into the samples (left = frame number, right = minus it)
// and records the frames owed at each tick.
struct AudioRun {
  HeadlessHost host;
  int16_t next = 0;
  std::vector<uint64_t> at_tick;

  struct Client : HostClient {
    AudioRun* run = nullptr;
    int stop_after = 0;
    std::function<void(int)> on_tick;
    int ticks = 0;
    void HandleEvent(const HostEvent& ev) override {
      if (ev.kind != HostEventKind::kTimer) return;
      run->at_tick.push_back(run->host.audio.frames_rendered);
      if (on_tick) on_tick(ticks);
      if (++ticks == stop_after) run->host.PostQuit(0);
    }
  } client;

  bool Open(int rate) {
    host.audio.keep = true;
    return host.audio.Open(rate, [this](int16_t* out, int frames) {
      for (int i = 0; i < frames; ++i, ++next) {
        out[2 * i] = next;
        out[2 * i + 1] = static_cast<int16_t>(-next);
      }
    });
  }
  void Ticks(int n) {
    client.run = this;
    client.stop_after = n;
    host.SetTimer(100, 16);
    host.RunMessageLoop(client);
  }
};

}  // namespace

TEST(HeadlessAudio, FramesOfTheVirtualTimeWithFractionsCarried) {
  struct Case {
    int rate;
    std::vector<uint64_t> at_tick;
  } cases[] = {
      {44100, {705, 1411, 2116, 2822, 3528}},  // 705.6 frames a tick
      {48000, {768, 1536, 2304, 3072, 3840}},
      {22050, {352, 705, 1058, 1411, 1764}},
  };
  for (const Case& c : cases) {
    AudioRun r;
    ASSERT_TRUE(r.Open(c.rate));
    r.Ticks(5);
    EXPECT_EQ(r.at_tick, c.at_tick) << c.rate;
    // Every frame once, in order, both channels.
    const std::vector<int16_t>& s = r.host.audio.samples;
    ASSERT_EQ(s.size(), c.at_tick.back() * 2);
    for (size_t i = 0; i < s.size() / 2; ++i) {
      ASSERT_EQ(s[2 * i], static_cast<int16_t>(i)) << c.rate;
      ASSERT_EQ(s[2 * i + 1], static_cast<int16_t>(-static_cast<int16_t>(i))) << c.rate;
    }
  }
}

TEST(HeadlessAudio, PausedTimeOwesNothingAndAClosedDeviceIsNotCalled) {
  AudioRun r;
  ASSERT_TRUE(r.Open(48000));
  r.client.on_tick = [&r](int tick) {
    if (tick == 1) r.host.audio.Pause(true);
    if (tick == 3) r.host.audio.Pause(false);
    if (tick == 4) r.host.audio.Close();
  };
  r.Ticks(6);
  // Paused from the second tick to the fourth: those 32 ms owe nothing, and
  // after the close the count stays.
  EXPECT_EQ(r.at_tick, (std::vector<uint64_t>{768, 1536, 1536, 1536, 2304, 2304}));
  EXPECT_FALSE(r.host.audio.IsOpen());
  EXPECT_FALSE(r.host.audio.Open(0, [](int16_t*, int) {}));
  EXPECT_FALSE(r.host.audio.Open(44100, nullptr));
}
