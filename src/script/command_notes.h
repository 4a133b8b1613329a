// The author's side of the command table: what each command's operands are
// called and what the command does, in one line.
#pragma once

#include <span>
#include <string_view>

struct CommandNote {
  const char* name;      // as CommandDisplayName writes it
  const char* operands;  // their names, in the order the handler reads them; empty: none
  const char* meaning;   // one line
};

std::span<const CommandNote> AllCommandNotes();
const CommandNote* FindCommandNote(std::string_view name);
