// The screenshot key: the picture last presented, as the engine composed it.
#include <sys/stat.h>

#include <cstdio>

#include "platform/logger.h"
#include "platform/png_writer.h"
#include "platform/sdl/sdl_host_impl.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// "qelbo-YYYYMMDD-HHMMSS.png" in dir, with "-2", "-3", ... when taken.
std::string FreeName(WallClock& wall, const std::string& dir) {
  CivilTime t;
  if (!wall.ToLocal(wall.Now(), &t)) t = CivilTime{};
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base += '/';
  base += std::string("qelbo-") + stamp;
  std::string path = base + ".png";
  for (int n = 2; Exists(path) && n < 1000; ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

// The directory and its parents, as the save directory is made on the first
// write: a screenshot before any save still goes where the log says.
void MakeDirs(const std::string& dir) {
  for (size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0755);
}

}  // namespace

bool SdlHost::SaveScreenshot(std::string* written) {
  if (pixels_.empty() || picture_w_ <= 0 || picture_h_ <= 0) {
    if (log_) LogWrite(*log_, LogLevel::kWarn, "screenshot: nothing is shown yet");
    return false;
  }
  std::vector<uint8_t> bgr(static_cast<size_t>(picture_w_) * picture_h_ * 3);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    bgr[3 * i] = static_cast<uint8_t>(pixels_[i]);
    bgr[3 * i + 1] = static_cast<uint8_t>(pixels_[i] >> 8);
    bgr[3 * i + 2] = static_cast<uint8_t>(pixels_[i] >> 16);
  }
  std::string why;
  if (!present_.screenshot_dir.empty()) MakeDirs(present_.screenshot_dir);
  std::string path = FreeName(wall_, present_.screenshot_dir);
  bool ok = WritePng(path, bgr.data(), picture_w_, picture_h_, picture_w_ * 3, &why);
  if (!ok && !present_.screenshot_dir.empty()) {
    // A save directory that cannot be written: the current directory instead.
    path = FreeName(wall_, "");
    ok = WritePng(path, bgr.data(), picture_w_, picture_h_, picture_w_ * 3, &why);
  }
  if (!ok) {
    if (log_) LogWrite(*log_, LogLevel::kError, "screenshot: %s", why.c_str());
    return false;
  }
  if (log_) LogWrite(*log_, LogLevel::kInfo, "screenshot: %s", path.c_str());
  std::printf("qelbo: screenshot written to %s\n", path.c_str());
  std::fflush(stdout);
  if (written) *written = path;
  return true;
}
