// Audio output: a device the engine's mixer feeds. The device pulls: it
// calls the render callback whenever it wants more samples. Under a
// windowed host the callback runs on the device's own thread; under the
// headless host it runs on the engine's thread, between events, for exactly
// the virtual time that has passed (see docs/ARCHITECTURE.md for what a
// callback may touch).
#pragma once

#include <cstdint>
#include <functional>

constexpr int kAudioChannels = 2;  // interleaved left, right

// Fills `frames` frames (kAudioChannels * frames signed 16-bit samples) at
// `out`. The buffer arrives silent, so a callback that has nothing to play
// may return at once.
using AudioRender = std::function<void(int16_t* out, int frames)>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // Opens the device at `rate` frames a second, two channels of int16, and
  // starts calling `render`. False when no device opens (the game then plays
  // silently); an open device is closed first.
  virtual bool Open(int rate, AudioRender render) = 0;
  // Stops the calls, or starts them again; the time paused is owed nothing.
  virtual void Pause(bool paused) = 0;
  // After Close returns no call of the callback runs or will run.
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
};
