// One engine step per timer tick: the run mode decides what happens.
#pragma once

#include <cstdint>

struct Engine;

// The handling of one run mode on one engine step. Returns 1 when the step
// must end at once (a stop), 0 otherwise.
using RunModeHandler = int (*)(Engine&);

constexpr int kRunModeCount = 16;

// Installs the handler of a run mode; each subsystem registers the modes it owns.
void SetRunModeHandler(Engine& e, int32_t mode, RunModeHandler handler);
// The WM_TIMER processing of the main window.
void EngineStep(Engine& e);
