// docs/commands.md: every command of the command table with its opcode,
// operand kinds and names, its one line and whether the engine runs it.
#pragma once

#include <string>

// The whole file. Whether a command runs is read from the bind tables now,
// so the reference follows commands as they are bound.
std::string CommandReferenceMarkdown();

// The one command that writes docs/commands.md anew.
constexpr const char* kCommandReferenceRegenerate = "scripts/build release commands-doc";
