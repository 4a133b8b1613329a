// The drives of the game's world: the game drive (fixed) and each drive the
// storage layer maps (a CD image or folder).
#pragma once

#include <cstdint>
#include <string>

struct Engine;

constexpr int32_t kDriveNoRootDir = 1;  // DRIVE_NO_ROOT_DIR
constexpr int32_t kDriveFixed = 3;      // DRIVE_FIXED
constexpr int32_t kDriveCdrom = 5;      // DRIVE_CDROM

// GetLogicalDrives: bit 0 = A:.
uint32_t LogicalDrives(const Engine& e);
// The drive letter of a root such as "C:\" or "c:", or 0.
char RootDrive(const std::string& root);
int32_t DriveType(const Engine& e, char drive);

struct DiskSpace {
  int32_t sectors_per_cluster = 8, bytes_per_sector = 512;
  int32_t free_clusters = 0, total_clusters = 0;
};
// The free space of a drive: the game drive's is the writable directory's
// file system, a CD's is none. Counts are limited so that clusters times
// cluster size stays below 2 GiB, as the 32-bit fields of the era's
// systems reported, and so that a script multiplying them in 32 bits never
// sees a negative size. False for a drive that does not exist.
bool DriveSpace(Engine& e, char drive, DiskSpace* out);
