#include "runtime/engine_step.h"

#include "graphics/palette.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/events.h"

void EngineStep(Engine& e) {
  if (e.runtime.stopping) return;
  ++e.runtime.steps;
  // Events that arrived while a box was open are entered now, between two
  // commands (nothing is entered while the box is still open).
  if (!EnterDeferredEvents(e) || e.runtime.stopping) return;
  do {
    ApplyPaletteIfPending(e);
    // Modes without a handler (kHalt: a modal box is open) do nothing at all.
    RunModeHandler h = FindRunModeHandler(e, RunMode(e));
    if (!h) return;
    // A handling that yields has only ended its own work: an event the tick
    // entered lies on top as kExecute and, with PendingEntries raised, runs
    // in this same step (with the tick's work again).
    if (h(e) == Flow::kStop || e.runtime.stopping) return;
  } while (RunMode(e) == RunModeId::kExecute && e.script.exec.continuous_run + e.script.exec.pending_entries > 0);
}
