/*
 * Reads whole files into memory and replaces whole files through a temporary one. A HostFileWriter
 * goes through Open, any number of Write calls and one Commit, and fd_ tells whether it still owns
 * a temporary file. WriteHostFile runs that sequence for a single buffer.
 */
#include "host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Reads errno for the message, so it has to run while errno still describes the failed call.
bool Fail(std::string* why, const std::string& path, const char* what) {
  if (why != nullptr) *why = path + ": " + what + " (" + std::strerror(errno) + ")";
  return false;
}

}  // namespace

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* out, std::string* why) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(why, path, "cannot open");
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (errno == 0) errno = EINVAL;
    close(fd);
    if (why != nullptr) *why = path + ": not a regular file";
    return false;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // A read may return fewer bytes than asked for; the file must deliver the full size that fstat
  // gave, and out is untouched until it has.
  while (got < data.size()) {
    ssize_t r = read(fd, data.data() + got, data.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      close(fd);
      return Fail(why, path, "cannot read");
    }
    got += static_cast<size_t>(r);
  }
  close(fd);
  *out = std::move(data);
  return true;
}

HostFileWriter::~HostFileWriter() {
  // Still open means Commit was not reached, so the temporary file goes too.
  if (fd_ >= 0) {
    close(fd_);
    unlink(tmp_.c_str());
  }
}

bool HostFileWriter::Open(const std::string& path, std::string* why) {
  path_ = path;
  // It lies in the target's directory because rename cannot cross file systems; mkstemp fills in
  // the X characters in place.
  tmp_ = path + ".tmp-XXXXXX";
  fd_ = mkstemp(tmp_.data());
  return fd_ >= 0 || Fail(why, path, "cannot create");
}

bool HostFileWriter::Write(const uint8_t* data, size_t n, std::string* why) {
  size_t put = 0;
  while (put < n) {
    ssize_t w = write(fd_, data + put, n - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return Fail(why, path_, "cannot write");
    put += static_cast<size_t>(w);
  }
  return true;
}

bool HostFileWriter::Commit(unsigned mode, std::string* why) {
  const int fd = fd_;
  // From here the destructor does nothing, so each failure below removes the temporary file
  // itself.
  fd_ = -1;
  // mkstemp creates the file for its owner only, hence fchmod; fsync puts the data on disk before
  // the rename makes it visible.
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0 || fsync(fd) != 0) {
    // close and unlink can change errno, which the message needs.
    const int saved = errno;
    close(fd);
    unlink(tmp_.c_str());
    errno = saved;
    return Fail(why, path_, "cannot write");
  }
  if (close(fd) != 0) {
    unlink(tmp_.c_str());
    return Fail(why, path_, "cannot write");
  }
  if (rename(tmp_.c_str(), path_.c_str()) != 0) {
    unlink(tmp_.c_str());
    return Fail(why, path_, "cannot replace");
  }
  return true;
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& data, std::string* why, unsigned mode) {
  HostFileWriter w;
  return w.Open(path, why) && w.Write(data.data(), data.size(), why) && w.Commit(mode, why);
}
