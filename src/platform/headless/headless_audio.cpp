/*
 * Renders audio in step with a virtual clock. Account adds unpaused clock time to a running total;
 * Pull turns that total into frames, subtracts those already rendered and calls the render
 * callback for the difference.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>

namespace {

// The most frames one call renders; a long jump of the clock takes several.
constexpr int kChunkFrames = 4096;
constexpr uint64_t kNsPerSecond = 1000000000u;

// floor(ns * rate / 10^9) without overflowing for any run length.
uint64_t FramesIn(uint64_t ns, int rate) {
  uint64_t r = static_cast<uint64_t>(rate);
  // The remainder is below 10^9 and Open caps the rate at 384000, so its product stays under 3.84
  // * 10^14.
  return ns / kNsPerSecond * r + ns % kNsPerSecond * r / kNsPerSecond;
}

}  // namespace

bool HeadlessAudioOutput::Open(int rate, AudioRender render) {
  Close();
  if (rate <= 0 || rate > 384000 || !render) return false;
  render_ = std::move(render);
  rate_ = rate;
  open_ = true;
  paused_ = false;
  played_ns_ = 0;
  last_ns_ = *clock_ns_;
  frames_rendered = 0;
  return true;
}

void HeadlessAudioOutput::Account() {
  uint64_t now = *clock_ns_;
  if (!paused_ && now > last_ns_) played_ns_ += now - last_ns_;
  // Moves on even while paused, so the pause is not counted later.
  last_ns_ = now;
}

void HeadlessAudioOutput::Pull() {
  if (!open_) return;
  Account();
  uint64_t owed = FramesIn(played_ns_, rate_) - frames_rendered;
  while (owed > 0) {
    int n = static_cast<int>(std::min<uint64_t>(owed, kChunkFrames));
    chunk_.assign(static_cast<size_t>(n) * kAudioChannels, 0);
    render_(chunk_.data(), n);
    if (keep) samples.insert(samples.end(), chunk_.begin(), chunk_.end());
    frames_rendered += static_cast<uint64_t>(n);
    owed -= static_cast<uint64_t>(n);
  }
}

void HeadlessAudioOutput::Pause(bool paused) {
  if (!open_ || paused == paused_) return;
  // Settles the elapsed time under the old state before the flag changes.
  Pull();
  paused_ = paused;
}

void HeadlessAudioOutput::Close() {
  open_ = false;
  render_ = nullptr;
}
