// The real calendar time of the machine and its local time zone.
#pragma once

#include "platform/wall_clock.h"

class SystemWallClock : public WallClock {
 public:
  WallTime Now() override;
  bool ToLocal(WallTime t, CivilTime* out) override;
  bool FromLocal(const CivilTime& t, WallTime* out) override;
};
