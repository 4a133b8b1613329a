// The hand-over between a video's decoder thread and its two consumers:
// the engine, which takes pictures on its tick, and the audio output, which
// takes samples as it renders. The decoder owns nothing else the engine
// sees; everything crosses here, under one lock.
//
// The decoder waits while the queue holds enough (a few pictures, a second
// of sound). In lock-step (headless) a consumer that finds nothing waits
// until the decoder delivers or ends, and the decoder passes its limits
// only until that need is met, so every run sees the same pictures and
// samples whatever the threads' timing. In a window nobody waits: a late
// picture is skipped and missing sound plays as silence, but the need is
// noted all the same, so that a file whose sound lies behind many pictures
// never stalls with the pictures waiting for the sound's clock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// One picture: top-down 24-bit BGR rows of width * 3 bytes.
struct VideoPicture {
  int64_t pts_us = 0;  // from the start of the stream
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bgr;
};

struct VideoQueueLimits {
  size_t pictures = 8;        // the decoder waits at this many
  size_t samples = 48000;     // and at this many stereo frames
  size_t hard_pictures = 64;  // beyond these, what arrives is dropped
  size_t hard_samples = 480000;
};

class VideoQueue {
 public:
  VideoQueue(bool lockstep, VideoQueueLimits limits);

  // Decoder side. Push returns false once the consumers have closed the
  // queue: the decoder then stops.
  bool PushPicture(VideoPicture&& picture);
  bool PushSamples(const float* stereo, size_t frames);
  // No more will come; failed: the stream broke off (the log has why).
  void Finish(bool failed);
  bool IsClosed();

  // Engine side. The time stamp of the first picture queued; false when
  // none is there (in lock-step: none will come).
  bool FrontPts(int64_t* pts_us);
  bool PopPicture(VideoPicture* out);
  // True once the decoder has finished and every picture and sample is
  // taken.
  bool Drained();
  bool Failed();
  // Stereo frames the audio side has taken so far: the sound's clock.
  uint64_t SamplesTaken();
  // Whether the decoder has finished and every sample is taken.
  bool SoundDrained();
  // Pictures and samples dropped at the hard limits or skipped as late.
  void CountSkipped(uint64_t n);
  uint64_t Dropped();

  // Audio side: fills up to `frames` stereo frames, returns how many.
  size_t TakeSamples(float* out, size_t frames);

  // Either side: stop the decoder and drop what is queued.
  void Close();

 private:
  bool RoomLocked(bool picture) const;
  bool NeededLocked() const;

  std::mutex mu_;
  std::condition_variable cv_;
  const bool lockstep_;
  const VideoQueueLimits limits_;
  std::deque<VideoPicture> pictures_;
  std::vector<float> samples_;  // interleaved stereo, read from samples_pos_
  size_t samples_pos_ = 0;
  uint64_t taken_ = 0;
  uint64_t dropped_ = 0;
  // What a waiting lock-step consumer needs: a picture, or this many frames.
  bool want_picture_ = false;
  size_t want_samples_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  bool closed_ = false;
};
