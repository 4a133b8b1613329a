// In a window the mixer plays through the host's audio device: the device's
// thread pulls the mix (and the --audio-out recording), the tick stops
// rendering it, and shutting the sound down closes the device.
#include <SDL.h>

#include <vector>

#include "media/media_engine.h"
#include "runtime/engine.h"
#include "sdl/sdl_fixture.h"

TEST_F(SdlHostTest, TheMixerPlaysThroughTheDeviceUntilShutdown) {
  Engine e;
  e.host = host->Services();
  std::vector<int16_t> recorded;
  e.media.capture = &recorded;
  e.media.use_audio_device = true;
  MediaMixer(e);
  ASSERT_TRUE(e.host.audio->IsOpen()) << log.last;
  EXPECT_FALSE(e.media.render_on_tick);
  // The dummy driver pulls in real time: give it up to five seconds.
  for (int i = 0; i < 500 && recorded.empty(); ++i) SDL_Delay(10);
  MediaShutdown(e);
  EXPECT_FALSE(e.host.audio->IsOpen());
  EXPECT_TRUE(e.media.render_on_tick);
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded.size() % kAudioChannels, 0u);
  const size_t after = recorded.size();
  SDL_Delay(50);
  EXPECT_EQ(recorded.size(), after);
}

TEST_F(SdlHostTest, WithoutTheDeviceTheTickRendersTheMix) {
  Engine e;
  e.host = host->Services();
  MediaMixer(e);
  EXPECT_FALSE(e.host.audio->IsOpen());
  EXPECT_TRUE(e.media.render_on_tick);
}
