// The player: plays one game from its directory.
#include <csignal>
#include <cstdio>
#include <string>

#include "runtime/player.h"

#ifdef QELBO_HAVE_SDL
#include "platform/sdl/sdl_host.h"
#endif

namespace {

// The one thing a handler may do: remember which signal came.
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int s) { g_signal = s; }

}  // namespace

int main(int argc, char** argv) {
  PlayerOptions opt;
  std::string error;
  if (!ParsePlayerArgs(argc, argv, &opt, &error)) {
    std::fprintf(stderr, "qelbo: %s; see --help\n", error.c_str());
    return kExitNoStart;
  }
  if (opt.help) {
    std::fputs(PlayerUsage(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("qelbo %s\n", QELBO_VERSION);
    return 0;
  }
  opt.notes = true;
  // A signal ends the run in order: outputs written, Shutdown run, its own
  // exit status. SDL leaves handlers that are already set alone.
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, OnSignal);
  opt.signal = &g_signal;
  if (opt.game.empty()) {
    opt.game = FindDemoDir(argv[0]);
    opt.notes = true;
    if (opt.game.empty()) {
      std::fprintf(stderr,
                   "qelbo: the bundled demo is missing (looked for demo/ beside the binary, in its parent "
                   "and in share/qelbo/); name a game directory instead\n");
      return kExitNoStart;
    }
  }
#ifdef QELBO_HAVE_SDL
  HostFactory window_host = CreateSdlHost;
#else
  HostFactory window_host = nullptr;
#endif
  return RunPlayer(opt, window_host);
}
