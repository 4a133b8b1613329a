/*
 * Unpacks FAT date and time words into civil fields and packs them again.
 */
#include "formats/fat_time.h"

CivilTime CivilFromFat(uint16_t date, uint16_t time) {
  CivilTime t;
  t.year = 1980 + (date >> 9);
  t.month = (date >> 5) & 15;
  t.day = date & 31;
  t.hour = time >> 11;
  t.minute = (time >> 5) & 63;
  t.second = (time & 31) * 2;
  t.millisecond = 0;
  int64_t s = 0;
  // The weekday is worked out from the date alone, with the time fields zeroed.
  CivilTime midnight = t;
  midnight.hour = midnight.minute = midnight.second = 0;
  t.day_of_week = SecondsFromCivil(midnight, &s) ? CivilFromSeconds(s, 0).day_of_week : 0;
  return t;
}

// Odd seconds round down: 59 is stored as 29 and reads back as 58.
void FatFromCivil(const CivilTime& t, uint16_t* date, uint16_t* time) {
  int32_t y = t.year < 1980 ? 0 : t.year > 2107 ? 127 : t.year - 1980;
  *date = static_cast<uint16_t>(y << 9 | (t.month & 15) << 5 | (t.day & 31));
  *time = static_cast<uint16_t>((t.hour & 31) << 11 | (t.minute & 63) << 5 | ((t.second / 2) & 31));
}
