// The file layer over the real disk with injected failures, for tests of the
// Retry/Cancel paths: each fault lets `skip` matching calls pass, then fails
// the next `fail` ones.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_system.h"

struct FileFault {
  int skip = 0;
  int fail = 0;
  int hits = 0;  // failures injected so far
  bool Hit();
};

class HeadlessFiles : public DiskFileSystem {
 public:
  FileFault open, create, read, write, commit;
  // Bytes that may still be written before the disk is full; -1 = no limit.
  int64_t disk_space = -1;
  // When set, only paths containing this text are affected.
  std::string only_paths_with;

 protected:
  bool FailOpen(const std::string& path) override;
  bool FailCreate(const std::string& path) override;
  bool FailRead(const std::string& path) override;
  size_t WriteRoom(const std::string& path, size_t count) override;
  bool FailCommit(const std::string& path) override;

 private:
  bool Matches(const std::string& path) const;
};
