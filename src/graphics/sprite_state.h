// State of the chip and sprite banks.
#pragma once

#include "graphics/sprite_bank.h"

struct SpriteState {
  SpriteBank chips;           // ChipBank
  SpriteBank sprites;         // SpriteBank
  bool depth_logged = false;  // a 24-bit picture drawn into an 8-bit window, logged once
};
