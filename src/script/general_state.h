// State of the general commands and the hot areas.
#pragma once

#include <cstdint>

#include "script/hot_areas_state.h"

struct GeneralState {
  HotAreaState hot;
  // AnimeEnabled, read by the animation tick; 0 after the engine reset.
  int32_t anime_enabled = 0;
  // set_cursor_pos requests the host refused (outside the game's view).
  uint32_t pointer_moves_refused = 0;
};
