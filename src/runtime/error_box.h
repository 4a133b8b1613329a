// The one way errors are shown, and the orderly end after them.
#pragma once

struct Engine;

constexpr int kErrorTextBuffer = 32768;

// The engine's own texts are UTF-8 in the source and become code page 932
// here, where they enter the system; names and other game bytes are passed
// apart from them and stay as they are.

// The game's caption (setting 1, code page 932), the title of every message
// box.
const char* GameCaption(const Engine& e);

// Shows text + " (" + CurrentScriptName + ")" under the game caption while
// kHalt halts the engine. Returns the button pressed. `text` is UTF-8.
int ErrorBox(Engine& e, const char* text, int type);
// The same for a game name (code page 932) followed by the engine's `text`
// (UTF-8), as in "BG01.BMP が読み込めません".
int ErrorBox2(Engine& e, const char* name, const char* text, int type);
// Shows the engine's `text` (UTF-8) as it is under `caption` (code page 932),
// for the boxes of start-up that come before any script.
int SystemBox(Engine& e, const char* text, const char* caption, int type);
// Sets Stopping and asks the host to destroy the main window; Shutdown runs
// once the current engine step has unwound.
void FatalStop(Engine& e);
