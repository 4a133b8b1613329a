// What the mixer plays: a source renders stereo float frames at the mix
// rate. Sources run on the audio thread (inside the mixer's lock), so they
// touch nothing of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMixRate = 48000;
constexpr size_t kMixFramesPerTick = 768;  // 16 ms at the mix rate

struct SourceResult {
  size_t frames = 0;      // written; the rest of the buffer is silence
  int passes_ended = 0;   // passes completed (repeats) inside this call
  bool finished = false;  // the whole play is over
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Writes (not adds) up to `frames` interleaved stereo frames into out.
  virtual SourceResult Render(float* out, size_t frames) = 0;
};
