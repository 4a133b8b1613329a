// When a timer that has just fired is next due.
#pragma once

#include <cstdint>

// One period on from when it was due; a timer that fell behind by more than
// that counts from now, so it fires once late and never in a burst.
constexpr uint64_t NextTimerDue(uint64_t due, uint32_t period, uint64_t now) {
  uint64_t next = due + period;
  return next <= now ? now + period : next;
}
