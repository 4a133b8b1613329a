// The game's entries in the desktop's application menu: freedesktop
// .desktop files in $XDG_DATA_HOME/applications/qelbo/, each recorded in a
// per-game manifest in the writable directory, so that uninstall removes
// exactly what the game added.
#pragma once

#include <string>
#include <vector>

struct Engine;

// The manifest: one line per entry, "FILE<TAB>KEY".
std::string ManifestPath(const Engine& e);
// Writes (or replaces) the entry for `key` (a Program Manager item or a
// shortcut's link name): Name from name_cp932, Exec the argv. False when
// nothing could be written.
bool AddDesktopEntry(Engine& e, const std::string& key, const std::string& name_cp932,
                     const std::vector<std::string>& exec);
// Removes the entries whose key equals `key`, or begins with it when
// `prefix`. The number removed.
int RemoveDesktopEntries(Engine& e, const std::string& key, bool prefix);
// The Exec value of an argv, quoted and escaped as the format asks; false
// for an argument that no Exec line can carry (a control character).
bool DesktopExec(const std::vector<std::string>& argv, std::string* out);
