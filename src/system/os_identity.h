// The operating system the game is told it runs on: fixed, so that a run
// is the same on every host. The version a game of its era expects:
// Windows 98 Second Edition (4.10.2222 A), of the Windows 9x platform; as
// on that system the build word carries the version in its high half.
#pragma once

#include <cstdint>

struct OsIdentity {
  int32_t major, minor, build, platform;
  const char* csd;  // szCSDVersion
};

constexpr OsIdentity kOsIdentity = {4, 10, 0x040A08AE, 1, " A"};
