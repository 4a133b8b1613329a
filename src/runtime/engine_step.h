// One engine step per timer tick: the run mode decides what happens.
#pragma once

#include <cstdint>

#include "runtime/run_mode_id.h"
#include "script/flow.h"

struct Engine;

// The handling of one run mode on one engine step: kNext lets the step go on,
// kYield or kStop end it at once.
using RunModeHandler = Flow (*)(Engine&);

constexpr int kRunModeCount = 16;

// Installs the handler of a run mode; each subsystem registers the modes it owns.
void SetRunModeHandler(Engine& e, RunModeId mode, RunModeHandler handler);
// The installed handler of a mode, or null (kHalt, modes not installed, values
// outside the table).
RunModeHandler FindRunModeHandler(const Engine& e, RunModeId mode);
// The WM_TIMER processing of the main window.
void EngineStep(Engine& e);
