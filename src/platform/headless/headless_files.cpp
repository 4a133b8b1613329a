/*
 * Decides which file operations of the headless host fail, by a path filter and countdowns, so
 * failures come at a chosen point.
 */
#include "platform/headless/headless_files.h"

bool FileFault::Hit() {
  if (skip > 0) {
    --skip;
    return false;
  }
  if (fail > 0) {
    --fail;
    ++hits;
    return true;
  }
  return false;
}

bool HeadlessFiles::Matches(const std::string& path) const {
  return only_paths_with.empty() || path.find(only_paths_with) != std::string::npos;
}

// The path is tested first, so operations on other paths do not use up the countdown.
bool HeadlessFiles::FailOpen(const std::string& path) { return Matches(path) && open.Hit(); }
bool HeadlessFiles::FailCreate(const std::string& path) { return Matches(path) && create.Hit(); }
bool HeadlessFiles::FailRead(const std::string& path) { return Matches(path) && read.Hit(); }
bool HeadlessFiles::FailCommit(const std::string& path) { return Matches(path) && commit.Hit(); }

size_t HeadlessFiles::WriteRoom(const std::string& path, size_t count) {
  if (!Matches(path)) return count;
  if (write.Hit()) return count / 2;  // fails half-way
  if (disk_space < 0) return count;
  // With 100 bytes left, a write of 60 gets 60 and the next of 60 gets 40.
  size_t room = static_cast<size_t>(disk_space) < count ? static_cast<size_t>(disk_space) : count;
  disk_space -= static_cast<int64_t>(room);
  return room;
}
