// State of the icon library: the block of words that holds the drawing
// programs and hit-rectangle lists of icon-library options.
#pragma once

#include <cstdint>
#include <memory>

struct IconState {
  std::unique_ptr<int32_t[]> data;  // IconData, zero-filled; null when there is none
  uint32_t bytes = 0;               // its size in bytes as _icon_alloc asked; bytes / 4 whole words
  bool bad_program_logged = false;  // a program ran past the block or held a wait or jump, logged once
};
