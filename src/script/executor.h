// The executor: runs instructions of the current text in 8 ms slices.
#pragma once

#include "script/flow.h"

struct Engine;

// ContinuousRun and PendingEntries back to 0 (the engine reset).
void ResetExecution(Engine& e);

// Runs one slice, as kExecute's handler. kStop when a handler stopped the
// engine (its result or a fault): the engine step must return at once;
// kNext after a yield or at the end of the slice.
Flow RunSlice(Engine& e);
