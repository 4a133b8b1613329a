// Loaded texts, the gosub text stack, the SocStack and event entry.
#pragma once

#include <cstdint>

#include "script/exec_state.h"

struct Engine;

// SocStack. Each returns 1, or 0 after its box and the fatal stop.
int SocPush(Engine& e, int32_t value);
int SocPop(Engine& e, int32_t* value);

// Loads a script text through LoadFile (mode 0); null after the failure has
// been reported by LoadFile.
TextRef LoadScriptText(Engine& e, const char* name);

// Frees the nested texts, loads CurrentScriptName into level 0 and starts it.
// Returns 1, or -1 after its box and the fatal stop.
int LoadMainScript(Engine& e);
// SocStack emptied, address-kind events off, run mode 0.
void ScriptReset(Engine& e);

// Event entry between two commands. Return 1, or 0 after the box and the
// fatal stop.
int EnterEventAt(Engine& e, const TextRef& text, uint32_t offset);
int EnterEventFile(Engine& e, const char* name);

// Pops a return position and continues there: within the current text
// (`return`), in the text of the current level (`return_event`), or in the
// text of the level below after leaving a nested text (the text returns).
// 1, or -1 after a fault.
enum class ReturnKind { kInText, kEvent, kLeaveText };
int PopReturn(Engine& e, ReturnKind kind);

// Releases every text and library (shutdown).
void FreeTexts(Engine& e);
