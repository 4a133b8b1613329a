// How a windowed host shows the game's picture: the player's choices.
#pragma once

#include <string>

// How the main window's client picture fills an OS window of another size
// (full screen, or a size the window manager chose).
enum class ScaleMode : int {
  kInteger = 0,  // the largest whole multiple that fits, centred
  kFit = 1,      // as large as fits with the aspect kept, centred
  kStretch = 2,  // the whole window
};

struct PresentOptions {
  ScaleMode scale = ScaleMode::kFit;
  // Where the screenshot key writes its PNG files; empty: the current directory.
  std::string screenshot_dir;
};

// "integer", "fit" or "stretch"; false for anything else.
inline bool ParseScaleMode(const std::string& s, ScaleMode* out) {
  if (s == "integer")
    *out = ScaleMode::kInteger;
  else if (s == "fit")
    *out = ScaleMode::kFit;
  else if (s == "stretch")
    *out = ScaleMode::kStretch;
  else
    return false;
  return true;
}
