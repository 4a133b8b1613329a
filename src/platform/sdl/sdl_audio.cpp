#include "platform/sdl/sdl_audio.h"

#include <cstring>

#include "platform/logger.h"

namespace {

// About 11 ms at 48000 Hz: short enough for the 16 ms tick, long enough not
// to starve on a busy machine.
constexpr Uint16 kDeviceFrames = 512;

}  // namespace

void SdlAudioOutput::Callback(void* self, Uint8* stream, int len) {
  auto* out = static_cast<SdlAudioOutput*>(self);
  // SDL hands the buffer over uninitialised.
  std::memset(stream, 0, static_cast<size_t>(len));
  int frames = len / static_cast<int>(sizeof(int16_t) * kAudioChannels);
  if (frames > 0) out->render_(reinterpret_cast<int16_t*>(stream), frames);
}

bool SdlAudioOutput::Open(int rate, AudioRender render) {
  Close();
  if (rate <= 0 || rate > 384000 || !render) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (log_) LogWrite(*log_, LogLevel::kWarn, "sdl: no audio: %s", SDL_GetError());
    return false;
  }
  subsystem_ = true;
  render_ = std::move(render);
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = kAudioChannels;
  want.samples = kDeviceFrames;
  want.callback = Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the device takes, so the mixer
  // always renders the format it asked for.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    if (log_) LogWrite(*log_, LogLevel::kWarn, "sdl: no audio device: %s", SDL_GetError());
    Close();
    return false;
  }
  if (log_) LogWrite(*log_, LogLevel::kInfo, "sdl: audio %d Hz, %d frames a call", have.freq, have.samples);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Pause(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioOutput::Close() {
  // Closing waits for a running callback to return.
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  render_ = nullptr;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}
