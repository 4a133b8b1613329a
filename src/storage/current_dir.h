// The current directory of the game's world: where relative names start.
// The process's own working directory never moves.
#pragma once

#include <string>

struct Engine;

// The current directory as a rooted game path with its backslash:
// "C:\" at the start, "C:\DATA\" after set_current_dir "DATA".
std::string CurrentDirName(const Engine& e);
// Moves the current directory to dir (absolute, drive-rooted or relative
// to the current one); false, with nothing changed, when it is no
// directory of the game's world.
bool SetCurrentDir(Engine& e, const char* dir);
