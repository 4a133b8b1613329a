#include "runtime/shutdown.h"

#include "graphics/window_table.h"
#include "media/media_engine.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "script/calls.h"
#include "storage/archive.h"

namespace {

int KillEngineTimer(Engine& e) {
  e.host->KillTimer(100);
  return 1;
}
int Archive(Engine& e) {
  CloseArchive(e);
  return 1;
}
int Texts(Engine& e) {
  FreeTexts(e);
  return 1;
}
int Surfaces(Engine& e) {
  ReleaseWindows(e);
  return 1;
}
int Wheel(Engine& e) {
  e.runtime.wheel_map_enabled = 0;
  return 1;
}
int Variables(Engine& e) {
  e.script.vars.table.clear();
  e.script.vars.table.shrink_to_fit();
  return 1;
}

// The order of release. Volumes, the display mode, sounds, menus, plug-ins,
// work areas and devices join as their subsystems arrive.
int Sounds(Engine& e) {
  MediaShutdown(e);
  return 1;
}

int (*const kShutdownSteps[])(Engine&) = {
    Sounds,           // CD, MIDI and wave stopped, the volumes given back
    Archive,          // the archive
    KillEngineTimer,  // timer 100
    Texts,            // the gosub text stack and every library
    Surfaces,         // every window's surface and the game palette
    Wheel,            // the wheel mapping off
    Variables,        // the VarTable
};

}  // namespace

void Shutdown(Engine& e) {
  if (e.runtime.shutdown_count++ > 0) return;
  for (auto step : kShutdownSteps) step(e);
}
