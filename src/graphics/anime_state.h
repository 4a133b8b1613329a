// State of the animation slots.
#pragma once

#include <cstdint>

constexpr int kAnimeSlots = 32;
constexpr int kAnimeWords = 2048;
constexpr int kAnimePhases = 12;

struct AnimeSlot {
  int32_t state = 0;       // 1 running
  int32_t cursor = 0;      // word index of the next record
  int32_t wait_ticks = 0;  // admitted ticks to skip
  int32_t phase_mask = 0;  // bit k: runs on ticks of phase k
  int32_t data[kAnimeWords] = {};
};

struct AnimeState {
  AnimeSlot slots[kAnimeSlots];
  int32_t phase = 11;            // AnimePhase, 10, 9, ..., 0, 11, ...
  int32_t slots_run = 31;        // anime_slots_run
  bool overflow_logged = false;  // _set_anime_data words past the end, logged once
  bool runaway_logged = false;   // a slot's turn cut short, logged once
  bool bad_record_logged = false;
};
