// Wall time: the calendar date and time, for the script commands that ask
// for it. The headless host answers a fixed date that moves with its virtual
// clock, so a run is reproducible; a windowed host answers the real time.
#pragma once

#include <cstdint>

#include "platform/civil_time.h"

struct WallTime {
  int64_t seconds = 0;  // calendar time: seconds since 1970-01-01 00:00 UTC
  int32_t millisecond = 0;
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() = 0;
  // The local date and time of an instant; false when it has none.
  virtual bool ToLocal(WallTime t, CivilTime* out) = 0;
  // The instant of a local date and time (file times a script sets); false
  // when it has none. A clock without a time zone reads it as it is.
  virtual bool FromLocal(const CivilTime& t, WallTime* out) {
    out->millisecond = t.millisecond;
    return SecondsFromCivil(t, &out->seconds);
  }
};
