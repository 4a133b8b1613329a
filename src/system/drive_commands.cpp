// get_disk_free_space, get_drive_type and get_logical_drives (0x083-0x085).
#include <string>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "system/drives.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;

// Returns a std::string because the buffer ends with the call.
std::string ExpandRoot(Engine& e, const char* src) {
  char buf[kNameBuffer];
  ExpandString(e, buf, sizeof buf, src, kExpandFileName);
  return buf;
}

Flow CmdGetDiskFreeSpace(Engine& e) {
  StepHeader(e);
  const char* src = ReadStrOperand(e);
  int32_t v[4];
  // The script gives the four variables in the order they are filled below: sectors per cluster,
  // bytes per sector, free clusters, total clusters.
  for (int32_t& x : v) x = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  std::string root = ExpandRoot(e, src);
  DiskSpace s;
  // A root that is not a plain drive root gives drive 0, which fails just like an unmapped letter.
  // Retry asks again with the same root, and the variables are written only after a success.
  while (!DriveSpace(e, RootDrive(root), &s)) {
    if (ErrorBox(e, "GetDiskFreeSpaceに失敗しました", kWarnRetry) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
  SetVar(e, v[0], s.sectors_per_cluster);
  SetVar(e, v[1], s.bytes_per_sector);
  SetVar(e, v[2], s.free_clusters);
  SetVar(e, v[3], s.total_clusters);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdGetDriveType(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  const char* src = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  // A bad or unmapped root is an answer here, kDriveNoRootDir, and not an error, so there is no
  // retry box.
  SetVar(e, r, DriveType(e, RootDrive(ExpandRoot(e, src))));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdGetLogicalDrives(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  // The game drive is always there: the failure of the call cannot happen.
  SetVar(e, r, static_cast<int32_t>(LogicalDrives(e)));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"get_disk_free_space", CmdGetDiskFreeSpace},
    {"get_drive_type", CmdGetDriveType},
    {"get_logical_drives", CmdGetLogicalDrives},
};

}  // namespace

std::span<const CommandBinding> DriveCommandBindings() { return kBindings; }
