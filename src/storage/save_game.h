// Save games: variables 0-999, variables 2000 .. 2000+S-1 and the running
// script's 260-byte name, 4260 + 4 x S bytes with no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files/cp932_names.h"

struct Engine;

size_t SaveImageSize(const Engine& e);
// False when the variable table does not hold the saved variables.
bool BuildSaveImage(const Engine& e, std::vector<uint8_t>* out);
// Replaces the saved variables and CurrentScriptName from an image of
// SaveImageSize bytes (the name is cut to end inside its 260 bytes).
void ApplySaveImage(Engine& e, const uint8_t* image);

int SaveGame(Engine& e, const char* name, bool ask);
// Reads and checks the whole image first; the variables change only when it
// is complete. The caller then resets the engine and starts the script.
int LoadGame(Engine& e, const char* name);

// SaveSnapshot: taken by SetSaveGame2, written by save_game2.
int TakeSaveSnapshot(Engine& e);
int WriteSaveSnapshot(Engine& e, const char* name, bool ask);
// Part of the engine reset.
void ResetSaveSnapshot(Engine& e);
