// The player: plays one game from its directory.
#include <cstdio>
#include <cstring>

static void PrintUsage() {
  std::printf(
      "usage: qelbo [OPTIONS] [GAME]\n"
      "Plays the game in directory GAME (without GAME, the bundled demo).\n"
      "  --help       this text\n"
      "  --version    the version\n");
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("qelbo %s\n", QELBO_VERSION);
      return 0;
    }
  }
  std::printf("qelbo %s: the game runner is not built yet; nothing to play.\n", QELBO_VERSION);
  return 0;
}
