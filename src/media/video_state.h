// The video of the cdda/avi library: one at a time, its request (kept for
// the repeats), its decoder and queue, where its pictures go, its clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class VideoDecoder;
class VideoQueue;

struct VideoRequest {
  int32_t window = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t mpeg = 0, mode = 0;
  std::string path;  // the file found on disk
};

struct VideoState {
  int32_t playing = 0;  // VideoPlaying
  int32_t repeat = 1;   // VideoRepeat: 0 endless, n times
  VideoRequest request;
  // The open video ("the device"): null when none. Shared pointers, so
  // that the engine's headers need not know the decoder.
  std::shared_ptr<VideoQueue> queue;
  std::shared_ptr<VideoDecoder> decoder;
  // Where the pictures go: a window's layer (0: the main window) or the
  // whole canvas, and the rectangle there.
  int32_t layer = 0;
  bool full_screen = false;
  int32_t x = 0, y = 0, w = 0, h = 0;
  // The clock: the sound taken while the file has sound, else the ticks
  // (headless) or the host's milliseconds (in a window).
  bool lockstep = true;
  bool has_sound = false, sound_over = false;
  uint32_t sound_play_id = 0;
  int64_t clock_us = 0;
  uint32_t last_ms = 0;
  int64_t frame_us = 40000;
  int64_t last_pts_us = -1;
  uint64_t shown = 0;  // pictures shown since the play began (statistics)
};
