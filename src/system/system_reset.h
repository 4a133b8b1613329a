// The system subsystem's steps in start-up, the engine reset and shutdown.
#pragma once

struct Engine;

// Start-up: where the desktop keeps the game's menu entries (from
// $XDG_DATA_HOME, unless already set), the player binary, and the OS
// identity logged.
void InitSystem(Engine& e);
// The engine reset: the cursor shown.
void ResetSystem(Engine& e);
// Shutdown: programs that ended reaped; a requested uninstall carried out.
void ShutdownSystem(Engine& e);
