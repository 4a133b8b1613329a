// The SDL tests run under SDL's dummy video and audio drivers, and games
// they run write below the build tree, never into $HOME. Set before main,
// so a run by hand gets the same; a value already set stays.
#include <stdlib.h>

namespace {

[[maybe_unused]] const bool kTestEnvironment = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("XDG_DATA_HOME", QELBO_BINARY_DIR "/test-data", 0);
  return true;
}();

}  // namespace
