// Calendar arithmetic without a time zone: dates and times to and from
// seconds since 1970-01-01 00:00, and the --date text.
#pragma once

#include <cstdint>
#include <string_view>

// A date and time as scripts receive it, in the order get_time stores it.
struct CivilTime {
  int32_t year = 1970;
  int32_t month = 1;        // 1-12
  int32_t day_of_week = 4;  // 0 = Sunday
  int32_t day = 1;          // 1-31
  int32_t hour = 0, minute = 0, second = 0;
  int32_t millisecond = 0;
};

// The date the headless host answers at virtual time 0 unless told another:
// 2000-01-01T12:00:00, a Saturday.
constexpr int64_t kHeadlessDate = 946728000;

// The date and time `seconds` after 1970-01-01 00:00 (negative: before).
CivilTime CivilFromSeconds(int64_t seconds, int32_t millisecond);
// Seconds since 1970-01-01 00:00 of a date and time; the day of the week
// and the milliseconds are not read. False when a field is out of range.
bool SecondsFromCivil(const CivilTime& t, int64_t* seconds);
// "YYYY-MM-DDTHH:MM:SS" (years 1970-9999) to seconds since 1970-01-01 00:00;
// false for anything else, an impossible day included.
bool ParseDateTime(std::string_view text, int64_t* seconds);
