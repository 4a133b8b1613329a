// A sound already converted to the mix format, played once or looped.
#pragma once

#include <memory>
#include <vector>

#include "media/audio_source.h"

class PcmSource : public AudioSource {
 public:
  // `frames` holds interleaved stereo float at the mix rate; shared so that
  // a replayed sound is not converted again.
  PcmSource(std::shared_ptr<const std::vector<float>> frames, bool loop) : pcm_(std::move(frames)), loop_(loop) {}
  SourceResult Render(float* out, size_t frames) override;

 private:
  std::shared_ptr<const std::vector<float>> pcm_;
  bool loop_ = false;
  size_t pos_ = 0;  // in frames
};
