/*
 * Sums the channels' sources into interleaved 16-bit stereo under per-channel and main gains. One
 * mutex guards all shared state, so an audio thread can render while the engine starts and stops
 * plays. Render queues pass ends and final ends under their play id; TakeEvents hands them over,
 * and the id lets the receiver ignore a play since replaced.
 */
#include "media/mixer.h"

#include <algorithm>
#include <cmath>

uint32_t Mixer::Play(MixChannel ch, std::unique_ptr<AudioSource> source) {
  // Declared before the lock, so destroyed after it is released: the replaced source's destructor
  // does not hold up Render.
  std::unique_ptr<AudioSource> old;
  std::lock_guard lock(mu_);
  Channel& c = ch_[static_cast<int>(ch)];
  old = std::move(c.source);
  c.source = std::move(source);
  c.play_id = next_id_++;
  // Zero marks a channel without a play, so the counter skips it on wrapping.
  if (next_id_ == 0) next_id_ = 1;
  return c.play_id;
}

void Mixer::Stop(MixChannel ch) {
  std::unique_ptr<AudioSource> old;
  std::lock_guard lock(mu_);
  Channel& c = ch_[static_cast<int>(ch)];
  old = std::move(c.source);
  c.play_id = 0;
}

bool Mixer::Busy(MixChannel ch) {
  std::lock_guard lock(mu_);
  return ch_[static_cast<int>(ch)].source != nullptr;
}

void Mixer::SetGain(MixChannel ch, uint32_t level) {
  std::lock_guard lock(mu_);
  ch_[static_cast<int>(ch)].gain = static_cast<float>(std::min<uint32_t>(level, 65535)) / 65535.0f;
}

void Mixer::SetMainGain(uint32_t level) {
  std::lock_guard lock(mu_);
  main_ = static_cast<float>(std::min<uint32_t>(level, 65535)) / 65535.0f;
}

void Mixer::Render(int16_t* out, size_t frames) {
  std::lock_guard lock(mu_);
  sum_.assign(frames * 2, 0.0f);
  scratch_.resize(frames * 2);
  const float inv = frames ? 1.0f / static_cast<float>(frames) : 0.0f;
  for (int i = 0; i < kMixChannels; ++i) {
    Channel& c = ch_[i];
    if (!c.source) {
      // A silent channel follows its gain at once, so the next play does not ramp from an outdated
      // level.
      c.last = c.gain;
      continue;
    }
    SourceResult r = c.source->Render(scratch_.data(), frames);
    size_t n = std::min(r.frames, frames);
    // A linear ramp from the last block's gain, so fades do not click.
    for (size_t f = 0; f < n; ++f) {
      // The last frame reaches the target exactly: over 4 frames, a gain going from 1 to 0 gives
      // 0.75, 0.5, 0.25, 0.
      float t = static_cast<float>(f + 1) * inv;
      float g = (c.last + (c.gain - c.last) * t) * (main_last_ + (main_ - main_last_) * t);
      sum_[2 * f] += scratch_[2 * f] * g;
      sum_[2 * f + 1] += scratch_[2 * f + 1] * g;
    }
    c.last = c.gain;
    for (int p = 0; p < r.passes_ended; ++p) events_.push_back({static_cast<MixChannel>(i), c.play_id, false});
    if (r.finished) {
      events_.push_back({static_cast<MixChannel>(i), c.play_id, true});
      c.source.reset();
      c.play_id = 0;
    }
  }
  main_last_ = main_;
  for (size_t k = 0; k < frames * 2; ++k) {
    // Full scale 1.0 becomes 32768, one more than int16_t holds, so it is clamped before the cast.
    float v = std::clamp(sum_[k] * 32768.0f, -32768.0f, 32767.0f);
    out[k] = static_cast<int16_t>(std::lrint(v));
  }
  frames_ += frames;
}

std::vector<MixerEvent> Mixer::TakeEvents() {
  std::lock_guard lock(mu_);
  std::vector<MixerEvent> e;
  e.swap(events_);
  return e;
}

uint64_t Mixer::FramesRendered() {
  std::lock_guard lock(mu_);
  return frames_;
}
