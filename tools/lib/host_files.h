// Whole-file reads and safe whole-file writes for the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a regular file; false with `why` on any failure.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>* out, std::string* why);

// A file written in pieces through a temporary file beside the target; Commit
// replaces the target whole, and a writer destroyed without Commit removes
// its temporary, so the target is never left half written.
class HostFileWriter {
 public:
  HostFileWriter() = default;
  HostFileWriter(const HostFileWriter&) = delete;
  HostFileWriter& operator=(const HostFileWriter&) = delete;
  ~HostFileWriter();
  bool Open(const std::string& path, std::string* why);
  bool Write(const uint8_t* data, size_t n, std::string* why);
  bool Commit(unsigned mode, std::string* why);

 private:
  std::string path_, tmp_;
  int fd_ = -1;
};

// Writes through a temporary file beside the target and renames it, so an
// existing file is replaced whole or not at all.
// The new file gets `mode`.
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& data, std::string* why, unsigned mode = 0644);
