/*
 * Start-up fills in the menu directory and the engine's own path where they are still empty, so
 * values set earlier win; shutdown reaps children, then carries out a requested uninstall.
 */
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/logger.h"
#include "platform/process_launch.h"
#include "runtime/engine.h"
#include "system/os_identity.h"
#include "system/system_reset.h"
#include "system/uninstall.h"

void InitSystem(Engine& e) {
  ShellPaths& s = e.system.shell;
  if (s.applications.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored in favour of HOME. With neither usable, applications
    // stays empty.
    std::string base = xdg && xdg[0] == '/' ? std::string(xdg)
                       : home && home[0]    ? std::string(home) + "/.local/share"
                                            : std::string();
    if (!base.empty()) s.applications = base + "/applications/qelbo";
  }
  if (s.engine_program.empty()) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminator, so the length it returns sets the string's end.
    if (n > 0) s.engine_program.assign(buf, static_cast<size_t>(n));
  }
  LogWrite(e.log, LogLevel::kInfo, "start-up: the game is told it runs on Windows %d.%d build %d (platform %d)%s",
           kOsIdentity.major, kOsIdentity.minor, kOsIdentity.build & 0xFFFF, kOsIdentity.platform, kOsIdentity.csd);
}

void ShutdownSystem(Engine& e) {
  ReapPrograms(&e.system.children);
  UninstallAtShutdown(e);
}
