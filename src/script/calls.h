// Loaded texts, the gosub text stack, the SocStack and event entry.
#pragma once

#include <cstdint>

#include "script/exec_state.h"

struct Engine;

// SocStack. Each returns false after its box and the fatal stop.
[[nodiscard]] bool SocPush(Engine& e, int32_t value);
[[nodiscard]] bool SocPop(Engine& e, int32_t* value);

// Loads a script text through LoadFile (mode 0); null after the failure has
// been reported by LoadFile.
TextRef LoadScriptText(Engine& e, const char* name);

// CurrentScriptName = name, cut inside its buffer.
void SetCurrentScriptName(Engine& e, const char* name);
// Start-up: the names of the last nested text and library, of the file-kind
// events, and the gosub text stack, all empty.
void ClearScriptNames(Engine& e);
// Start-up: CurrentScriptName into level 0 as the current text, then
// ScriptReset. False when it cannot be loaded (LoadFile has reported it).
[[nodiscard]] bool LoadFirstScript(Engine& e);
// Start-up: an empty LibTable.
void ClearLibraries(Engine& e);

// Frees the nested texts, loads CurrentScriptName into level 0 and starts it.
// False after its box and the fatal stop.
[[nodiscard]] bool LoadMainScript(Engine& e);
// SocStack emptied, address-kind events off, kExecute.
void ScriptReset(Engine& e);

// Event entry between two commands. False after the box and the fatal stop.
[[nodiscard]] bool EnterEventAt(Engine& e, const TextRef& text, uint32_t offset);
[[nodiscard]] bool EnterEventFile(Engine& e, const char* name);

// Pops a return position and continues there: within the current text
// (`return`), in the text of the current level (`return_event`), or in the
// text of the level below after leaving a nested text (the text returns).
// False after a fault.
enum class ReturnKind { kInText, kEvent, kLeaveText };
[[nodiscard]] bool PopReturn(Engine& e, ReturnKind kind);

// Releases every text and library (shutdown).
void FreeTexts(Engine& e);
