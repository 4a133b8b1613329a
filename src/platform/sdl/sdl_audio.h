// The SDL audio device: SDL's audio thread calls the render callback.
#pragma once

#include <SDL.h>

#include "platform/audio_output.h"

struct Logger;

class SdlAudioOutput : public AudioOutput {
 public:
  explicit SdlAudioOutput(Logger* log) : log_(log) {}
  ~SdlAudioOutput() override { Close(); }
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool Open(int rate, AudioRender render) override;
  void Pause(bool paused) override;
  void Close() override;
  bool IsOpen() override { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int len);

  Logger* log_;
  AudioRender render_;  // set before the device opens, cleared after it closed
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;  // we started SDL's audio and stop it again
};
