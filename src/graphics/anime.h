// Animation: 32 slots of drawing records run on the 12-phase tick, and the
// record interpreter they share with the icon library's programs.
#pragma once

#include <cstdint>

struct Engine;

enum class RecordEnd { kNext, kStop, kWait, kJump, kBad };

struct RecordResult {
  RecordEnd end = RecordEnd::kNext;
  int32_t words = 0;  // the record's length
  int32_t value = 0;  // the wait's ticks, the jump's index, or the drawing's result
};

// Executes the record at w[0] (avail words readable). A record that does
// not fit ends as kBad; a copy or fill with an effect runs as effect 0.
RecordResult RunRecord(Engine& e, const int32_t* w, int64_t avail);

// One step of the animation executor: the phase moves on and every slot
// whose mask admits it runs. A tick step of the engine (always true).
bool AnimeTick(Engine& e);
// The engine reset: every slot stopped and rewound, phase 11, 31 slots.
void ResetAnime(Engine& e);
// What the key-wait mark uses: a slot started from its first record with
// its counters cleared, one slot stopped and rewound, all of them.
void AnimeRestart(Engine& e, int32_t slot);
void AnimeStop(Engine& e, int32_t slot);
void AnimeStopAll(Engine& e);
