#include "system/uninstall.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/logger.h"
#include "runtime/engine.h"
#include "system/desktop_entries.h"

namespace {

// The writable directory goes only when it is plainly the game's own: a
// real directory that is neither the game directory nor holds it.
bool RemovableWritableDir(const Engine& e, const std::string& dir) {
  struct stat st;
  if (dir.size() < 2 || ::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  std::error_code ec;
  std::filesystem::path save = std::filesystem::canonical(dir, ec);
  if (ec) return false;
  std::filesystem::path game = std::filesystem::canonical(e.storage.game_dir, ec);
  if (ec) return false;
  auto [a, b] = std::mismatch(save.begin(), save.end(), game.begin(), game.end());
  // save is game or an ancestor of it.
  if (a == save.end()) return false;
  return save.has_parent_path() && save != save.root_path();
}

}  // namespace

void RequestUninstall(Engine& e) {
  e.system.uninstall_requested = 1;
  LogWrite(e.log, LogLevel::kInfo, "uninstall: requested; carried out when the game ends");
}

int UninstallAtShutdown(Engine& e) {
  if (!e.system.uninstall_requested) return 0;
  e.system.uninstall_requested = 0;
  int removed = RemoveDesktopEntries(e, std::string(), true);
  LogWrite(e.log, LogLevel::kInfo, "uninstall: %d menu entries removed", removed);
  const std::string& dir = e.storage.save_dir;
  if (e.system.uninstall_removes_writable && RemovableWritableDir(e, dir)) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    LogWrite(e.log, ec ? LogLevel::kWarn : LogLevel::kInfo, "uninstall: writable directory %s %s", dir.c_str(),
             ec ? "could not be removed" : "removed");
  }
  return removed;
}
