// The engine's one mixer: a CD, a MIDI and a wave channel, each with one
// source and a gain, under the main gain, rendered into 16-bit stereo at
// the mix rate. The engine thread plays, stops and sets gains; the audio
// output pulls Render (from its own thread in a window, from the virtual
// clock headless); one lock covers both.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/audio_source.h"

// A video's sound has its own channel under the wave volume, so that it
// mixes with the sound effects as both did through the wave device.
enum class MixChannel : int { kCd = 0, kMidi = 1, kWave = 2, kVideo = 3 };
constexpr int kMixChannels = 4;

// A play's end (final) or one of its passes ending, for the engine's
// notifications. Stopped plays report nothing.
struct MixerEvent {
  MixChannel channel = MixChannel::kWave;
  uint32_t play_id = 0;
  bool final = false;
};

class Mixer {
 public:
  // Replaces the channel's source; returns the new play's id (never 0).
  uint32_t Play(MixChannel ch, std::unique_ptr<AudioSource> source);
  void Stop(MixChannel ch);
  bool Busy(MixChannel ch);
  // Levels 0..65535; a change ramps over the next rendered block.
  void SetGain(MixChannel ch, uint32_t level);
  void SetMainGain(uint32_t level);
  void Render(int16_t* out, size_t frames);
  std::vector<MixerEvent> TakeEvents();
  // Frames rendered since construction.
  uint64_t FramesRendered();

 private:
  struct Channel {
    std::unique_ptr<AudioSource> source;
    uint32_t play_id = 0;
    float gain = 1.0f;  // target
    float last = 1.0f;  // at the end of the last block
  };
  std::mutex mu_;
  Channel ch_[kMixChannels];
  float main_ = 1.0f, main_last_ = 1.0f;
  uint32_t next_id_ = 1;
  uint64_t frames_ = 0;
  std::vector<MixerEvent> events_;
  std::vector<float> scratch_, sum_;
};
