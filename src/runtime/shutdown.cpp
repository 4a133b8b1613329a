#include "runtime/shutdown.h"

#include "graphics/icon_lib.h"
#include "graphics/window_table.h"
#include "media/media_engine.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "script/calls.h"
#include "script/variables.h"
#include "storage/archive.h"
#include "storage/plugins.h"
#include "system/system_reset.h"

namespace {

void KillEngineTimer(Engine& e) { e.host.events->KillTimer(100); }
void Archive(Engine& e) { CloseArchive(e); }
void Texts(Engine& e) { FreeTexts(e); }
void Surfaces(Engine& e) { ReleaseWindows(e); }
void Banks(Engine& e) {
  BankRelease(e.graphics.sprites.chips);
  BankRelease(e.graphics.sprites.sprites);
}
void Icons(Engine& e) { ReleaseIcons(e); }
void Plugins(Engine& e) { FreePlugins(e); }
void Wheel(Engine& e) { e.runtime.wheel_map_enabled = 0; }
void Variables(Engine& e) { FreeVarTable(e.script.vars); }
void System(Engine& e) { ShutdownSystem(e); }

void Sounds(Engine& e) { MediaShutdown(e); }

// The order of release. Volumes, the display mode, menus, the icon data,
// work areas and devices join as their subsystems arrive.
void (*const kShutdownSteps[])(Engine&) = {
    Sounds,           // CD, MIDI and wave stopped, the volumes given back
    Archive,          // the archive
    KillEngineTimer,  // timer 100
    Texts,            // the gosub text stack and every library
    Surfaces,         // every window's surface and the game palette
    Banks,            // the chip and sprite banks
    Icons,            // IconData
    Plugins,          // the picture plug-ins
    Wheel,            // the wheel mapping off
    Variables,        // the VarTable
    System,           // programs reaped; a requested uninstall carried out
};

}  // namespace

void Shutdown(Engine& e) {
  if (e.runtime.shutdown_count++ > 0) return;
  for (auto step : kShutdownSteps) step(e);
}
