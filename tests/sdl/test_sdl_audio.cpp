// The SDL audio device under the dummy driver: the callback runs on SDL's
// thread until Close; a driver that cannot start fails cleanly.
#include <SDL.h>

#include <atomic>
#include <string>

#include "platform/sdl/sdl_audio.h"
#include "sdl/sdl_fixture.h"

TEST_F(SdlHostTest, AudioDeviceCallsTheCallbackUntilClosed) {
  AudioOutput& audio = *host->Services().audio;
  std::atomic<int> calls{0};
  std::atomic<bool> silent{true};
  ASSERT_TRUE(audio.Open(48000, [&](int16_t* out, int frames) {
    for (int i = 0; i < frames * kAudioChannels; ++i)
      if (out[i] != 0) silent = false;
    ++calls;
  })) << log.last;
  EXPECT_TRUE(audio.IsOpen());
  // The dummy driver pulls in real time: give it up to five seconds.
  for (int i = 0; i < 500 && calls == 0; ++i) SDL_Delay(10);
  EXPECT_GT(calls.load(), 0);
  EXPECT_TRUE(silent);  // the buffer arrives cleared
  audio.Pause(true);
  audio.Pause(false);
  audio.Close();
  EXPECT_FALSE(audio.IsOpen());
  int after = calls;
  SDL_Delay(50);
  EXPECT_EQ(calls.load(), after);
}

TEST(SdlAudio, ADriverThatCannotStartFailsCleanly) {
  const char* was = SDL_getenv("SDL_AUDIODRIVER");
  std::string saved = was ? was : "";
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Logger log;
  log.stderr_level = LogLevel::kOff;
  {
    SdlAudioOutput audio(&log);
    bool called = false;
    EXPECT_FALSE(audio.Open(48000, [&](int16_t*, int) { called = true; }));
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_NE(log.last.find("sdl: no audio"), std::string::npos) << log.last;
    audio.Close();
    EXPECT_FALSE(called);
  }
  if (was)
    SDL_setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}
