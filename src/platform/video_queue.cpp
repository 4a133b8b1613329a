#include "platform/video_queue.h"

#include <algorithm>
#include <cstring>

VideoQueue::VideoQueue(bool lockstep, VideoQueueLimits limits) : lockstep_(lockstep), limits_(limits) {}

// Room for one more item of either kind; a chunk of sound larger than the
// limit still goes in when the queue holds less.
bool VideoQueue::RoomLocked(bool picture) const {
  if (picture) return pictures_.size() < limits_.pictures;
  return (samples_.size() - samples_pos_) / 2 < limits_.samples;
}

// A lock-step consumer waits for something the queue does not hold yet.
// Only until that arrives may the decoder pass its limits, so how far it
// runs ahead never depends on when the threads ran.
bool VideoQueue::NeededLocked() const {
  return (want_picture_ && pictures_.empty()) || want_samples_ > (samples_.size() - samples_pos_) / 2;
}

bool VideoQueue::PushPicture(VideoPicture&& picture) {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return closed_ || NeededLocked() || RoomLocked(true); });
  if (closed_) return false;
  if (pictures_.size() >= limits_.hard_pictures) {
    ++dropped_;
    return true;
  }
  pictures_.push_back(std::move(picture));
  cv_.notify_all();
  return true;
}

bool VideoQueue::PushSamples(const float* stereo, size_t frames) {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return closed_ || NeededLocked() || RoomLocked(false); });
  if (closed_) return false;
  if (samples_pos_ > 0 && samples_pos_ * 2 >= samples_.size()) {
    samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(samples_pos_));
    samples_pos_ = 0;
  }
  size_t have = (samples_.size() - samples_pos_) / 2;
  size_t room = have >= limits_.hard_samples ? 0 : std::min(frames, limits_.hard_samples - have);
  dropped_ += room < frames ? 1 : 0;
  samples_.insert(samples_.end(), stereo, stereo + room * 2);
  cv_.notify_all();
  return true;
}

void VideoQueue::Finish(bool failed) {
  std::lock_guard lock(mu_);
  finished_ = true;
  failed_ = failed;
  cv_.notify_all();
}

bool VideoQueue::IsClosed() {
  std::lock_guard lock(mu_);
  return closed_;
}

bool VideoQueue::FrontPts(int64_t* pts_us) {
  std::unique_lock lock(mu_);
  if (lockstep_ && pictures_.empty() && !finished_ && !closed_) {
    want_picture_ = true;
    cv_.notify_all();
    cv_.wait(lock, [&] { return !pictures_.empty() || finished_ || closed_; });
  }
  // In a window the need stays noted until a picture comes, without waiting.
  want_picture_ = pictures_.empty();
  if (want_picture_) cv_.notify_all();
  if (pictures_.empty()) return false;
  *pts_us = pictures_.front().pts_us;
  return true;
}

bool VideoQueue::PopPicture(VideoPicture* out) {
  std::lock_guard lock(mu_);
  if (pictures_.empty()) return false;
  *out = std::move(pictures_.front());
  pictures_.pop_front();
  cv_.notify_all();
  return true;
}

bool VideoQueue::Drained() {
  std::lock_guard lock(mu_);
  return finished_ && pictures_.empty() && samples_pos_ == samples_.size();
}

bool VideoQueue::Failed() {
  std::lock_guard lock(mu_);
  return failed_;
}

uint64_t VideoQueue::SamplesTaken() {
  std::lock_guard lock(mu_);
  return taken_;
}

bool VideoQueue::SoundDrained() {
  std::lock_guard lock(mu_);
  return finished_ && samples_pos_ == samples_.size();
}

void VideoQueue::CountSkipped(uint64_t n) {
  std::lock_guard lock(mu_);
  dropped_ += n;
}

uint64_t VideoQueue::Dropped() {
  std::lock_guard lock(mu_);
  return dropped_;
}

size_t VideoQueue::TakeSamples(float* out, size_t frames) {
  std::unique_lock lock(mu_);
  auto have = [&] { return (samples_.size() - samples_pos_) / 2; };
  if (lockstep_ && have() < frames && !finished_ && !closed_) {
    want_samples_ = frames;
    cv_.notify_all();
    cv_.wait(lock, [&] { return have() >= frames || finished_ || closed_; });
  }
  // A gap in a window is noted too: the decoder then reads on past its
  // picture limit to the sound, which is the clock the pictures wait for.
  want_samples_ = have() < frames ? frames : 0;
  size_t n = std::min(have(), frames);
  if (n > 0) std::memcpy(out, samples_.data() + samples_pos_, n * 2 * sizeof(float));
  samples_pos_ += n * 2;
  taken_ += n;
  cv_.notify_all();
  return n;
}

void VideoQueue::Close() {
  std::lock_guard lock(mu_);
  closed_ = true;
  pictures_.clear();
  samples_.clear();
  samples_pos_ = 0;
  cv_.notify_all();
}
