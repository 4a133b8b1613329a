// The decoder thread of a playing video: it reads the opened file and hands
// pictures and sound to the video's queue, and nothing else. Destroying the
// decoder closes the queue and joins the thread.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "media/video_file.h"
#include "platform/video_queue.h"

class VideoDecoder {
 public:
  VideoDecoder(std::unique_ptr<VideoFile> file, std::shared_ptr<VideoQueue> queue);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Why the stream broke off; read only once the queue says Failed (its
  // lock orders the write before the read).
  const std::string& Why() const { return why_; }

 private:
  void Run();

  std::unique_ptr<VideoFile> file_;
  std::shared_ptr<VideoQueue> queue_;
  std::string why_;
  std::thread thread_;
};
