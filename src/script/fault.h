// Checks that fail inside an instruction: a bad operand, a jump out of the
// text, a variable outside the table.
#pragma once

#include "script/flow.h"

struct Engine;

// Shows `text` in the error box, stops the program and marks the current
// instruction as faulted, so the executor stops whatever the handler returns.
// Returns Flow::kStop for handlers to pass on. `text` is UTF-8 (see ErrorBox).
Flow ScriptFault(Engine& e, const char* text);
// The same for a game name (code page 932) followed by `text` (UTF-8).
Flow ScriptFault2(Engine& e, const char* name, const char* text);

// Whether a reader or a check has faulted the current instruction.
bool Faulted(const Engine& e);
