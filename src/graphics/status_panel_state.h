// State of the status panel of extend01: two gauges, a pulse icon, a
// marker, a face and a flash, drawn into a target window from fixed art
// windows. Gauge values and the marker are stored times 3 (0..300).
#pragma once

#include <cstdint>

struct StatusPanel {
  int32_t run = 0;     // updated on every tick while set and the pause value is 0
  int32_t pause = -1;  // the pause value; 0 lets updates happen
  int32_t window = 0;  // the target window
  int32_t gauge_a = 0, gauge_a_to = 0;
  int32_t gauge_b = 0, gauge_b_to = 0;
  int32_t split = -1;  // gauge B's split mark, -1 none
  int32_t marker = 0, marker_state = 0;
  int32_t beat = 0, beat_phase = 0;  // pulse speed 0..15 and phase
  int32_t face = 0, face_phase = 0;  // face level 0..8 and phase
  int32_t indicator = 0;             // the indicator's frame counter
  int32_t flash = 0, flash_level = 0;
  int32_t flash_decay[3] = {4, 8, 8};
  bool depth_logged = false;  // an art window that is not 24-bit, logged once
};
