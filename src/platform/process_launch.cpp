/*
 * Starts programs in process groups of their own and later collects the ended ones, blocking for
 * neither. A pid from LaunchProgram belongs in the list given to ReapPrograms, which polls it.
 */
#include "platform/process_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

int LaunchProgram(const std::vector<std::string>& argv, const std::string& dir, std::string* why) {
  if (argv.empty() || argv[0].empty()) {
    *why = "no program";
    return -1;
  }
  // Borrows the strings of `argv`; posix_spawnp needs the closing null to find the end.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child leads its own process group: the player's terminal signals
  // do not reach it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    *why = std::strerror(rc);
    return -1;
  }
  return static_cast<int>(pid);
}

void ReapPrograms(std::vector<int>* pids) {
  for (size_t i = 0; i < pids->size();) {
    int status = 0;
    pid_t r = ::waitpid(static_cast<pid_t>((*pids)[i]), &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    // Also reached when waitpid fails, so a pid that is no child of ours leaves the list too. `i`
    // stays put because the next pid moves into its place.
    pids->erase(pids->begin() + static_cast<long>(i));
  }
}
