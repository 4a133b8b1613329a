#include "platform/dated_wall_clock.h"

void DatedWallClock::Start(EventService* clock, int64_t seconds) {
  clock_ = clock;
  start_ms_ = seconds * 1000;
  last_ = clock_ ? clock_->TimeMs() : 0;
  elapsed_ = 0;
}

WallTime DatedWallClock::Now() {
  if (clock_) {
    // Differences of the wrapping clock add up, so a wrap costs nothing as
    // long as two reads lie less than 49 days apart.
    uint32_t now = clock_->TimeMs();
    elapsed_ += now - last_;
    last_ = now;
  }
  int64_t ms = start_ms_ + static_cast<int64_t>(elapsed_);
  int64_t sec = ms / 1000, rest = ms % 1000;
  if (rest < 0) {
    rest += 1000;
    --sec;
  }
  return WallTime{sec, static_cast<int32_t>(rest)};
}

bool DatedWallClock::ToLocal(WallTime t, CivilTime* out) {
  *out = CivilFromSeconds(t.seconds, t.millisecond);
  return true;
}
