/*
 * Moves pictures and sound from the file to the queue on its own thread until the file ends, fails
 * or the queue closes.
 */
#include "media/video_decoder.h"

#include <vector>

VideoDecoder::VideoDecoder(std::unique_ptr<VideoFile> file, std::shared_ptr<VideoQueue> queue)
    : file_(std::move(file)), queue_(std::move(queue)) {
  // Started in the body, once the members Run uses are constructed.
  thread_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
  // Must precede the join: Run leaves when a push returns false.
  queue_->Close();
  if (thread_.joinable()) thread_.join();
}

void VideoDecoder::Run() {
  VideoPicture picture;
  std::vector<float> sound;
  std::string why;
  for (;;) {
    sound.clear();
    VideoItem item = file_->Next(&picture, &sound, &why);
    bool open = true;
    if (item == VideoItem::kPicture) open = queue_->PushPicture(std::move(picture));
    if (item == VideoItem::kSound) open = queue_->PushSamples(sound.data(), sound.size() / 2);
    if (!open) return;
    if (item == VideoItem::kEnd || item == VideoItem::kError) {
      why_ = why;
      queue_->Finish(item == VideoItem::kError);
      return;
    }
  }
}
