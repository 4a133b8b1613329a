/*
 * Converts between day counts and calendar dates in integer arithmetic, and uses that to split a
 * count of seconds into fields and to turn checked fields back into seconds. Date text is cut into
 * numbers at fixed positions and then passes the same range checks as other fields.
 */
#include "platform/civil_time.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar,
// counted in 400-year eras of 146097 days with March as the first month so
// that the leap day ends the year.
int64_t DaysFromDate(int64_t y, int32_t m, int32_t d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first: year -1 gives -400 /
  // 400 = era -1.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t year_of_era = y - era * 400;
  // (153 * k + 2) / 5 is the number of days before month k, with March as 0: 0, 31, 61, 92.
  int64_t day_of_year = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void DateFromDays(int64_t z, int64_t* y, int32_t* m, int32_t* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t day_of_era = z - era * 146097;
  // The corrections remove the leap days before dividing by 365. The era's last day, 146096, gives
  // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
  int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int64_t mp = (5 * day_of_year + 2) / 153;
  *d = static_cast<int32_t>(day_of_year - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  *y = year_of_era + era * 400 + (*m <= 2);
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int64_t y, int32_t m) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool Digits(std::string_view s, size_t at, size_t n, int32_t* out) {
  int32_t v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

CivilTime CivilFromSeconds(int64_t seconds, int32_t millisecond) {
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Second -1 leaves day 0 and rest -1, which become day -1 and 86399: 23:59:59 on the day before.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  CivilTime t;
  int64_t y;
  DateFromDays(days, &y, &t.month, &t.day);
  t.year = static_cast<int32_t>(y);
  t.day_of_week = static_cast<int32_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.hour = static_cast<int32_t>(rest / 3600);
  t.minute = static_cast<int32_t>(rest / 60 % 60);
  t.second = static_cast<int32_t>(rest % 60);
  t.millisecond = millisecond;
  return t;
}

bool SecondsFromCivil(const CivilTime& t, int64_t* seconds) {
  // The month is tested first because DaysInMonth indexes its table with it.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return false;
  *seconds = DaysFromDate(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
  return true;
}

bool ParseDateTime(std::string_view s, int64_t* seconds) {
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return false;
  CivilTime t;
  if (!Digits(s, 0, 4, &t.year) || !Digits(s, 5, 2, &t.month) || !Digits(s, 8, 2, &t.day) ||
      !Digits(s, 11, 2, &t.hour) || !Digits(s, 14, 2, &t.minute) || !Digits(s, 17, 2, &t.second))
    return false;
  if (t.year < 1970) return false;
  return SecondsFromCivil(t, seconds);
}
