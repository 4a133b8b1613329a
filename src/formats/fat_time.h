// MS-DOS (FAT) dates and times, as the archive's tag table stores them:
// date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 |
// minute << 5 | second / 2.
#pragma once

#include <cstdint>

#include "platform/civil_time.h"

// The date and time a FAT pair stands for, the day of the week filled in.
// A field out of its range is taken as it comes (day 0 stays 0); the day of
// the week of an impossible date is 0.
CivilTime CivilFromFat(uint16_t date, uint16_t time);
// The FAT pair of a date and time; years outside 1980-2107 are limited to it.
void FatFromCivil(const CivilTime& t, uint16_t* date, uint16_t* time);
