#include "media/cd_source.h"

#include <algorithm>

#include "media/audio_file.h"

namespace {

class CdSource : public AudioSource {
 public:
  CdSource(std::vector<CdSegment> segs, int repeat) : segs_(std::move(segs)), repeat_(repeat) {
    uint64_t total = 0;
    for (const CdSegment& s : segs_) total += s.length;
    if (total == 0) segs_.clear();  // nothing to play ends at once, even when repeating
    // The first file is opened and positioned here, on the engine's thread,
    // not in the audio callback.
    if (!segs_.empty()) OpenSegment(segs_[0]);
  }

  SourceResult Render(float* out, size_t frames) override {
    SourceResult r;
    // The pass end is looked at before the frame count, so that a play
    // ending on a block's last frame reports in that block.
    for (;;) {
      if (seg_ >= segs_.size()) {
        ++pass_;
        if (segs_.empty() || (repeat_ != 0 && pass_ >= repeat_)) {
          r.finished = true;
          break;
        }
        ++r.passes_ended;
        seg_ = 0;
        done_ = 0;
        file_.reset();
      }
      if (r.frames >= frames) break;
      const CdSegment& s = segs_[seg_];
      if (!file_ && !broken_) OpenSegment(s);
      size_t want = static_cast<size_t>(std::min<uint64_t>(frames - r.frames, s.length - done_));
      size_t got = file_ ? file_->Read(out + r.frames * 2, want) : 0;
      std::fill(out + (r.frames + got) * 2, out + (r.frames + want) * 2, 0.0f);
      r.frames += want;
      done_ += want;
      if (done_ >= s.length) {
        ++seg_;
        done_ = 0;
        // The next segment reads on from here when it continues the same file.
        bool follows =
            seg_ < segs_.size() && !broken_ && segs_[seg_].path == s.path && segs_[seg_].start == s.start + s.length;
        if (!follows) file_.reset();
        broken_ = false;
      }
    }
    std::fill(out + r.frames * 2, out + frames * 2, 0.0f);
    return r;
  }

 private:
  // A file that cannot be read plays as silence of its length.
  void OpenSegment(const CdSegment& s) {
    file_ = std::make_unique<AudioFile>();
    if (!file_->Open(s.path, s.raw) || !file_->Seek(s.start)) {
      file_.reset();
      broken_ = true;
    }
  }

  std::vector<CdSegment> segs_;
  int repeat_;
  int pass_ = 0;
  size_t seg_ = 0;
  uint64_t done_ = 0;
  std::unique_ptr<AudioFile> file_;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<AudioSource> MakeCdSource(std::vector<CdSegment> segments, int repeat) {
  return std::make_unique<CdSource>(std::move(segments), repeat);
}
