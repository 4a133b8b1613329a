// The modal dialogs of the game (its about box, text and folder inputs, the
// drive and volume dialogs) as the host draws them: a caption, controls one
// under the other, and the OK and Cancel buttons. Texts are code page 932.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class DialogControlKind : uint8_t { kText, kEdit, kCombo, kSlider, kCheck };

struct DialogControl {
  DialogControlKind kind = DialogControlKind::kText;
  int id = 0;        // the control's number in its dialog
  std::string text;  // kText: the text; kEdit: the text edited; others: the label
  // kEdit: the longest text in bytes; the host never hands back more and
  // never half a double-byte character.
  size_t max_bytes = 255;
  bool browse = false;             // kEdit: a Browse button chooses a folder into it
  std::vector<std::string> items;  // kCombo
  int value = 0;                   // kCombo: the chosen item; kSlider: position; kCheck: 0 or 1
  int min = 0, max = 100;          // kSlider
  bool same_line = false;          // laid out right of the control before it
};

struct DialogSpec {
  int resource = 0;  // the dialog's number (for the log)
  std::string caption;
  std::vector<DialogControl> controls;
  std::string ok_text, cancel_text;  // empty: the host's own labels
  bool has_cancel = true;
  // After a control changed (its index): dialogs that act while open (the
  // bound text of an input, a volume) follow here. May show a message box.
  std::function<void(DialogSpec& spec, size_t index)> on_change;
  // The folder chooser's view: the subfolders of a folder given as a game
  // name ("C:\GAME\"), each a name without separator; for "" the drives
  // ("C:", "D:"). Needed by an edit with a Browse button.
  std::function<std::vector<std::string>(const std::string& folder)> list_folders;
  std::string browse_title;  // the chooser's caption
};

// The longest prefix of text (CP932) of at most max_bytes bytes that does not
// end inside a double-byte character.
size_t Cp932FitBytes(const std::string& text, size_t max_bytes);
