// The run modes this frame owns (0 execute, 4 timed wait, 8 wait for an
// absolute time, 11 and 12 wait for released input) and the engine tick.
#pragma once

struct Engine;

// Installs every run mode's handler. Later subsystems add theirs here.
void RegisterRunModes(Engine& e);

// The per-step service of most run modes. 1, or 0 when an event entry failed
// and the program is stopping.
int EngineTick(Engine& e);
// EngineTick for a waiting mode: 0 when the mode goes on with its own
// handling, 1 when the step must end (a failed tick, or the tick entered an
// event, whose run mode 0 now lies on top of the wait).
int TickForWait(Engine& e);

// Run mode 0's handling: EngineTick, then a slice.
int RunModeExecute(Engine& e);
