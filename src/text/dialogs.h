// The game's modal dialogs on the host's dialog service: run while the
// engine halts, then the input that closed them is kept from the game.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/dialog.h"

struct Engine;

// Shows `spec` with run mode kHalt pushed (ticks do nothing while it is
// open) and logs the outcome. kIdOk or kIdCancel.
int RunDialog(Engine& e, DialogSpec& spec);

// What follows every modal dialog: the buttons and keys that closed it are
// flushed, and the script goes on only once they are released.
void AfterModalDialog(Engine& e);

// The about box (109): the first line of the version file, or the
// program's own version, and OK. Without AfterModalDialog.
void AboutDialog(Engine& e);

// The texts of a one-line input, CP932; empty button texts: OK and Cancel.
struct TextInputTexts {
  std::string caption, prompt, ok_text, cancel_text;
};

// A one-line text input: `text` is edited, at most max_bytes bytes and never
// half a double-byte character; `changed` (may be null) sees every edit as
// it happens. True for OK. Without AfterModalDialog: the caller decides
// what follows.
bool InputTextDialog(Engine& e, const TextInputTexts& texts, std::string* text, size_t max_bytes,
                     const std::function<void(const std::string&)>& changed = {});
// The same with a Browse button that chooses a folder of the game's file
// system into the text.
bool InputFolderDialog(Engine& e, const TextInputTexts& texts, std::string* text, size_t max_bytes,
                       const std::function<void(const std::string&)>& changed = {});

// Dialog numbers, as the game's resources name them.
constexpr int kDialogAbout = 109;
constexpr int kDialogFolderInput = 116;
constexpr int kDialogTextInput = 119;
constexpr int kDialogCdDrive = 144;
constexpr int kDialogVolume = 148;
constexpr int kDialogDriveCount = 150;
