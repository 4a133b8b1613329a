#include "host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& data, std::string* why, unsigned mode) {
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) return Fail(why, path, "cannot create");
  size_t put = 0;
  while (put < data.size()) {
    ssize_t w = write(fd, data.data() + put, data.size() - put);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      close(fd);
      unlink(tmp.c_str());
      return Fail(why, path, "cannot write");
    }
    put += static_cast<size_t>(w);
  }
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0 || fsync(fd) != 0 || close(fd) != 0) {
    unlink(tmp.c_str());
    return Fail(why, path, "cannot write");
  }
  if (rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return Fail(why, path, "cannot replace");
  }
  return true;
}
