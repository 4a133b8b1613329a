// win.ini as scripts write it: a per-game file, C:\WINDOWS\WIN.INI of the
// game's world, so in the writable directory.
#pragma once

#include <string>

struct Engine;

// The ini text with `key` of `section` set to value (sections and keys
// compared without regard to ASCII case); a missing section or key is
// added at the end of its place.
std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);
// Reads, changes and writes back the game's WIN.INI. False when it cannot
// be written.
bool WriteWinIni(Engine& e, const std::string& section, const std::string& key, const std::string& value);
