/*
 * Reads the system clock as UTC seconds plus milliseconds and converts to and from local time
 * through the C library. Milliseconds are copied across separately, as struct tm has no field for
 * them.
 */
#include "platform/system_wall_clock.h"

#include <ctime>

WallTime SystemWallClock::Now() {
  struct timespec ts;
  if (timespec_get(&ts, TIME_UTC) != TIME_UTC) return WallTime{static_cast<int64_t>(std::time(nullptr)), 0};
  // Cut, not rounded: 999,999,999 ns gives 999, so the millisecond stays below 1000.
  return WallTime{static_cast<int64_t>(ts.tv_sec), static_cast<int32_t>(ts.tv_nsec / 1000000)};
}

bool SystemWallClock::ToLocal(WallTime t, CivilTime* out) {
  time_t sec = static_cast<time_t>(t.seconds);
  struct tm tm;
  if (!localtime_r(&sec, &tm)) return false;
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day_of_week = tm.tm_wday;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->millisecond = t.millisecond;
  return true;
}

bool SystemWallClock::FromLocal(const CivilTime& t, WallTime* out) {
  struct tm tm = {};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  // mktime carries days past the month's end over: 31 April becomes 1 May. The day of the week is
  // not read.
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;  // the zone's rule for that date
  time_t sec = mktime(&tm);
  if (sec == static_cast<time_t>(-1)) return false;
  out->seconds = static_cast<int64_t>(sec);
  out->millisecond = t.millisecond;
  return true;
}
