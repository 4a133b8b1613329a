#include "runtime/engine_step.h"

#include "graphics/palette.h"
#include "runtime/engine.h"
#include "script/events.h"

void SetRunModeHandler(Engine& e, int32_t mode, RunModeHandler handler) {
  if (mode >= 0 && mode < kRunModeCount) e.runtime.mode_handler[mode] = handler;
}

void EngineStep(Engine& e) {
  if (e.runtime.stopping) return;
  ++e.runtime.steps;
  // Events that arrived while a box was open are entered now, between two
  // commands (nothing is entered while the box is still open).
  if (!EnterDeferredEvents(e) || e.runtime.stopping) return;
  do {
    ApplyPaletteIfPending(e);
    int32_t mode = e.runtime.modes.run_mode;
    // Modes without a handler (1: a modal box is open) do nothing at all.
    RunModeHandler h = mode >= 0 && mode < kRunModeCount ? e.runtime.mode_handler[mode] : nullptr;
    if (!h) return;
    if (h(e) != Flow::kNext || e.runtime.stopping) return;
  } while (e.runtime.modes.run_mode == 0 && e.script.exec.continuous_run + e.script.exec.pending_entries > 0);
}
