// The one way errors are shown, and the orderly end after them.
#pragma once

struct Engine;

constexpr int kErrorTextBuffer = 32768;

// Shows text + " (" + CurrentScriptName + ")" under the game caption while
// kHalt halts the engine. Returns the button pressed.
int ErrorBox(Engine& e, const char* text, int type);
int ErrorBox2(Engine& e, const char* text1, const char* text2, int type);
// Sets Stopping and asks the host to destroy the main window; Shutdown runs
// once the current engine step has unwound.
void FatalStop(Engine& e);
