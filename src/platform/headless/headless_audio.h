// The headless audio device: no thread and no sound card. It follows the
// virtual clock: Pull renders exactly the frames owed for the virtual time
// played since the last pull, and can keep everything it rendered.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_output.h"

class HeadlessAudioOutput : public AudioOutput {
 public:
  // The virtual clock it follows (nanoseconds); must outlive the device.
  explicit HeadlessAudioOutput(const uint64_t* clock_ns) : clock_ns_(clock_ns) {}

  bool Open(int rate, AudioRender render) override;
  // Pausing first pulls what the time until now owes.
  void Pause(bool paused) override;
  // What the time since the last pull owes is dropped, as a device drops
  // what it has not played yet.
  void Close() override;
  bool IsOpen() override { return open_; }

  // Renders the frames owed: after t ns of playing, floor(t * rate / 10^9)
  // frames in all, so the fractions add up instead of being lost (16 ms at
  // 44100 Hz is 705.6 frames: ticks render 705 or 706, five ticks 3528).
  // The host pulls before it dispatches each timer tick.
  void Pull();

  // For tests and recordings.
  bool keep = false;             // append everything rendered to `samples`
  std::vector<int16_t> samples;  // interleaved, kAudioChannels a frame
  uint64_t frames_rendered = 0;  // since the last Open
  int rate() const { return rate_; }
  bool paused() const { return paused_; }

 private:
  const uint64_t* clock_ns_;
  AudioRender render_;
  int rate_ = 0;
  bool open_ = false;
  bool paused_ = false;
  uint64_t played_ns_ = 0;  // virtual time played since Open
  uint64_t last_ns_ = 0;    // the clock at the last account
  std::vector<int16_t> chunk_;
  void Account();
};
