// The run modes this frame owns (execute, the timed and absolute waits, the
// release waits) and the engine tick.
#pragma once

#include "script/flow.h"

struct Engine;

// Installs every run mode's handler. Later subsystems add theirs here.
void RegisterRunModes(Engine& e);

// The per-step service of most run modes. False when an event entry failed
// and the program is stopping.
[[nodiscard]] bool EngineTick(Engine& e);
// EngineTick for a waiting mode: kNext when the mode goes on with its own
// handling; kStop after a failed tick; kYield when the tick entered an event,
// whose kExecute now lies on top of the wait.
Flow TickForWait(Engine& e);

// kExecute's handling: EngineTick, then a slice.
Flow RunModeExecute(Engine& e);
// kEffect's handling: the effect's steps; once it has ended the script goes
// on in the same step (no tick), as after the blocking effect it stands for.
Flow RunModeEffect(Engine& e);
