// What a command handler or a run-mode handler tells its caller.
#pragma once

// kNext: go on with the next instruction (a command) or with the step (a run
// mode). kYield: end this slice here; the script resumes at the next
// instruction on a later step (a command), or end the mode's own work for
// this step (a run mode: the step repeats only while kExecute lies on top
// and ContinuousRun + PendingEntries is positive). kStop: the program is stopping or the instruction faulted; the
// slice and the step end.
enum class Flow { kNext, kYield, kStop };
