/*
 * Answers drive questions from the game drive's letter and the table of directories for further
 * letters. Mapped decides whether a letter exists, and the other queries rely on it. They expect
 * upper-case letters, as RootDrive returns them, and 0 for no drive.
 */
#include "system/drives.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "runtime/engine.h"

namespace {

constexpr uint64_t kClusterBytes = 4096;
// Gives 524287 clusters, or 2147479552 bytes. The cluster size must stay equal to the 8 x 512
// defaults of DiskSpace.
constexpr uint64_t kMaxClusters = 0x7FFFFFFFu / kClusterBytes;

bool Mapped(const Engine& e, char d) {
  // Clearing bit 0x20 turns a lower-case letter into upper case.
  if (d == (e.storage.game_drive & ~0x20)) return true;
  return d >= 'A' && d <= 'Z' && !e.storage.drive_dir[d - 'A'].empty();
}

}  // namespace

uint32_t LogicalDrives(const Engine& e) {
  uint32_t bits = 0;
  for (char d = 'A'; d <= 'Z'; ++d)
    if (Mapped(e, d)) bits |= 1u << (d - 'A');
  return bits;
}

char RootDrive(const std::string& root) {
  if (root.size() < 2 || root[1] != ':') return 0;
  char d = static_cast<char>(root[0] & ~0x20);
  if (d < 'A' || d > 'Z') return 0;
  // Accepts "C:" and "C:\", but "C:\GAME" gives 0.
  if (root.size() > 3 || (root.size() == 3 && root[2] != '\\' && root[2] != '/')) return 0;
  return d;
}

int32_t DriveType(const Engine& e, char drive) {
  if (!drive || !Mapped(e, drive)) return kDriveNoRootDir;
  return drive == (e.storage.game_drive & ~0x20) ? kDriveFixed : kDriveCdrom;
}

bool DriveSpace(Engine& e, char drive, DiskSpace* out) {
  if (!drive || !Mapped(e, drive)) return false;
  *out = DiskSpace{};
  bool game = drive == (e.storage.game_drive & ~0x20);
  std::string dir = game ? e.storage.save_dir : e.storage.drive_dir[drive - 'A'];
  // The writable directory may not exist yet: its nearest parent tells.
  struct statvfs st;
  while (::statvfs(dir.c_str(), &st) != 0) {
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos || dir == "/") return false;
    dir = slash == 0 ? std::string("/") : dir.substr(0, slash);
  }
  // statvfs counts blocks in f_frsize units; f_bsize stands in when that is zero.
  uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  uint64_t total = static_cast<uint64_t>(st.f_blocks) * unit / kClusterBytes;
  uint64_t avail = game ? static_cast<uint64_t>(st.f_bavail) * unit / kClusterBytes : 0;
  out->total_clusters = static_cast<int32_t>(std::min(total, kMaxClusters));
  out->free_clusters = static_cast<int32_t>(std::min(avail, kMaxClusters));
  return true;
}
