// Checks that fail inside an instruction: a bad operand, a jump out of the
// text, a variable outside the table.
#pragma once

struct Engine;

// Shows `text` in the error box, stops the program and marks the current
// instruction as faulted, so the executor stops whatever the handler returns.
// Returns -1 for handlers to pass on.
int ScriptFault(Engine& e, const char* text);
