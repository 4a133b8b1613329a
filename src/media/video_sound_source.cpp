#include "media/video_sound_source.h"

#include <algorithm>

namespace {

class VideoSoundSource : public AudioSource {
 public:
  explicit VideoSoundSource(std::shared_ptr<VideoQueue> queue) : queue_(std::move(queue)) {}

  SourceResult Render(float* out, size_t frames) override {
    SourceResult r;
    size_t got = queue_->TakeSamples(out, frames);
    std::fill(out + got * 2, out + frames * 2, 0.0f);
    // A gap in the sound (the decoder behind, in a window) plays as silence.
    r.frames = frames;
    r.finished = got < frames && queue_->SoundDrained();
    if (r.finished) r.frames = got;
    return r;
  }

 private:
  std::shared_ptr<VideoQueue> queue_;
};

}  // namespace

std::unique_ptr<AudioSource> MakeVideoSoundSource(std::shared_ptr<VideoQueue> queue) {
  return std::make_unique<VideoSoundSource>(std::move(queue));
}
