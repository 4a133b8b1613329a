// A script run with the run modes of the frame, the engine hooks and the
// graphics set up as start-up leaves them: an 8-bit 64 x 48 main surface, caption "qelbo test".
#pragma once

#include <cstring>
#include <string_view>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "runtime/mode_stack.h"
#include "runtime/run_modes.h"
#include "runtime/startup.h"
#include "script_harness.h"

struct GeneralRun : ScriptRun {
  bool Start(std::string_view source) {
    if (!Load(source)) return false;
    RegisterRunModes(e);
    InstallEngineHooks(e);
    e.runtime.settings.caption = "qelbo test";
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    return CreateMainSurface(e, 64, 48) == 1;
  }
  // Steps until `done` holds, at most n; the number of steps run.
  template <class F>
  int StepsUntil(int n, F done) {
    int i = 0;
    while (i < n && !done() && !Stopped()) i += Steps(1);
    return i;
  }
  uint8_t Px8(int n, int x, int y) {
    const Surface& s = *e.graphics.windows[n].surface;
    return s.pixels[static_cast<size_t>(y) * s.stride + x];
  }
};
