// State of the screen effects of extend00: the effect area that
// _effect_init sets, and the one blocking effect that runs as kEffect.
#pragma once

#include <cstdint>

// One running transition or scroll. Windows are kept by number and surface
// id, so a replaced or destroyed window ends it.
struct EffectRun {
  int32_t type = 0;  // transition type, or kEffectScroll
  int a = 0, b = 0;  // drawn into a, from b
  uint32_t a_id = 0, b_id = 0;
  int32_t w = 0, h = 0;    // the effect area when it started
  int32_t stage = 0;       // type 14: 0 scroll down, 1 pause, 2 scroll back
  int32_t steps = 0;       // of the current stage
  int32_t period = 0;      // ms a step
  bool wait_last = true;   // a period after the last step before the end
  bool every_step = true;  // each step adds to the picture (else only the latest due one shows)
  int32_t next = 0;        // the next step to draw
  uint32_t start = 0;      // when step 0 was due
  bool cut = false;        // a key or button arrived
  bool stage_cut = false;  // the first scroll of type 14 was cut short
  // Soft wipes (10, 11): strip width, first column or band, front, limit.
  int32_t s = 0, left = 0, front = 0, limit = 0;
  // Scrolls: source row, rows a step, total height.
  int32_t row = 0, step_rows = 0, total = 0;
};

struct EffectState {
  bool ready = false;             // _effect_init has run
  int32_t width = 0, height = 0;  // EffectWidth, EffectHeight
  EffectRun run;
  bool undefined_logged = false;  // a layered number without drawing, logged once
  bool depth_logged = false;      // a layered effect on an 8-bit window, logged once
};
