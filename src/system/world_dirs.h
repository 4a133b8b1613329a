// The directories the system commands name: the virtual Windows and system
// directories, and the special folders of the shell, all inside the game's
// world (docs/sandbox.md).
#pragma once

#include <cstdint>
#include <string>

struct Engine;

// "C:\WINDOWS" and "C:\WINDOWS\SYSTEM" on the game drive.
std::string WindowsDir(const Engine& e);
std::string SystemDir(const Engine& e);
// The folder of a CSIDL number, e.g. "C:\WINDOWS\Desktop"; empty for the
// virtual folders that have no path (the control panel, the printers).
std::string SpecialFolder(const Engine& e, int32_t csidl);
// Makes a directory of the game drive and its parents in the writable
// directory (what exists already stays); false when one cannot be made.
bool MakeWorldDir(Engine& e, const std::string& dir);
