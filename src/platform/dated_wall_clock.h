// A calendar that starts at a given date and runs on a host's millisecond
// clock: what the headless host answers, and any host under --date. It has
// no time zone: the date given is the local time, and the calendar time is
// the same figures read as UTC.
#pragma once

#include <cstdint>

#include "platform/event_service.h"
#include "platform/wall_clock.h"

class DatedWallClock : public WallClock {
 public:
  // From now on the calendar reads `seconds` (since 1970-01-01 00:00) plus
  // the time `clock` counts from here.
  void Start(EventService* clock, int64_t seconds);

  WallTime Now() override;
  bool ToLocal(WallTime t, CivilTime* out) override;

 private:
  EventService* clock_ = nullptr;
  int64_t start_ms_ = kHeadlessDate * 1000;
  uint32_t last_ = 0;     // the clock at the last read
  uint64_t elapsed_ = 0;  // milliseconds since Start, across wraps of the 32-bit clock
};
