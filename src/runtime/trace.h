// --trace: every executed instruction, disassembled, to the log.
#pragma once

#include "script/command_table.h"

struct Engine;

// The real handlers while the trace handler stands in for all of them.
struct TraceTable {
  CommandTable inner;
};

// Asks for tracing; the command table is wrapped once it is filled.
void EnableTrace(Engine& e);
// Wraps every handler of the filled table (start-up calls this).
void InstallTrace(Engine& e);
