// Start-up in two stages around the main window, and the engine reset.
#pragma once

#include <string>

#include "platform/host.h"

struct Engine;
struct GameLocation;

// Settings, tables that need no window, the engine reset. False on a
// failure, whose reason is logged.
[[nodiscard]] bool InitPre(Engine& e);
// Variables, the first script, the command table, the engine timer. False on
// a failure.
[[nodiscard]] bool InitNext(Engine& e);
// Fills the engine's hooks with the runtime's own reactions.
void InstallEngineHooks(Engine& e);
// The state every script run starts from (also after loading a save game).
void EngineReset(Engine& e);

// Where everything the game writes goes: `chosen` (--save-dir) when given,
// else $XDG_DATA_HOME/qelbo/<game id>.
std::string GameSaveDir(const GameLocation& game, const std::string& chosen);

// The player's start: InitPre, the main window, InitNext, then the message
// loop with `client` (which passes events on to MainWndProc). Returns the
// loop's exit code, or kStartFailed when start-up failed (its box shown).
constexpr int kStartFailed = -1;
int WinMain(Engine& e, HostClient& client);
