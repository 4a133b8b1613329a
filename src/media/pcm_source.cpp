/*
 * Copies frames from the shared buffer into each requested block, wrapping when looped and filling
 * the rest with silence once the sound ends.
 */
#include "media/pcm_source.h"

#include <algorithm>
#include <cstring>

SourceResult PcmSource::Render(float* out, size_t frames) {
  SourceResult r;
  const size_t total = pcm_ ? pcm_->size() / 2 : 0;
  while (r.frames < frames) {
    if (pos_ >= total) {
      if (!loop_ || total == 0) {
        r.finished = true;
        break;
      }
      pos_ = 0;
      ++r.passes_ended;
    }
    size_t n = std::min(frames - r.frames, total - pos_);
    std::memcpy(out + r.frames * 2, pcm_->data() + pos_ * 2, n * 2 * sizeof(float));
    pos_ += n;
    r.frames += n;
  }
  // Reports the end with the block that holds the last frame, not one later.
  if (!loop_ && pos_ >= total) r.finished = true;
  std::fill(out + r.frames * 2, out + frames * 2, 0.0f);
  return r;
}
