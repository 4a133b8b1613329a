// A video file of any container and codec FFmpeg reads, decoded item by
// item: pictures scaled and converted to 24-bit BGR at the size they are
// shown, sound converted to the mix format. Opened on the engine's thread
// (so that opening tests answer at once), then read on the decoder thread;
// it touches nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video_queue.h"

struct VideoFileImpl;

struct VideoInfo {
  int32_t width = 0, height = 0;  // the pictures' own size
  bool has_sound = false;
  int64_t frame_us = 0;  // one picture's duration (from the frame rate)
};

enum class VideoItem { kPicture, kSound, kEnd, kError };

class VideoFile {
 public:
  VideoFile();
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // False with the reason in *why when FFmpeg cannot open the file, finds
  // no picture stream or no decoder for it.
  bool Open(const std::string& path, std::string* why);
  const VideoInfo& Info() const { return info_; }
  // The size pictures come out at (default: their own).
  bool SetOutputSize(int32_t width, int32_t height);
  // The next item: a picture into *picture or sound (stereo float frames at
  // the mix rate) appended to *sound; kEnd at the end, kError with *why
  // when the stream cannot be read on.
  VideoItem Next(VideoPicture* picture, std::vector<float>* sound, std::string* why);

 private:
  std::unique_ptr<VideoFileImpl> impl_;
  VideoInfo info_;
};
