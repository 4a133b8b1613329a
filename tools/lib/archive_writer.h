// Building archives in memory, in both forms the engine reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive_format.h"

struct ArchiveMemberSource {
  std::string name;           // code page 932, 1 to 13 bytes
  std::vector<uint8_t> data;  // stored as is (pack it first for an LZSS member)
  TagEntry tag;
};

// Refuses an empty name, one longer than 13 bytes, one holding a NUL or a
// path separator (a '\' that is not a trail byte, or '/'), and a name equal
// to an earlier one as the engine's lookup compares them.
bool CheckArchiveMemberNames(const std::vector<ArchiveMemberSource>& members, std::string* why);

// List form: the data file, the list file (22-byte entries) and the tag file
// (16-byte entries).
struct ArchiveListImages {
  std::vector<uint8_t> data;
  std::vector<uint8_t> list;
  std::vector<uint8_t> tags;
};
bool BuildArchiveList(const std::vector<ArchiveMemberSource>& members, ArchiveListImages* out, std::string* why);

// Appended form: the carrier, then the members, the directory, the tag table
// and the 64-byte trailer. Entry offsets are relative to the end of the
// carrier, which the trailer gives as the base.
bool BuildArchiveAppended(const std::vector<uint8_t>& carrier, const std::vector<ArchiveMemberSource>& members,
                          std::vector<uint8_t>* out, std::string* why);

// FAT date and time (local time) of a time_t; times before 1980 give
// 1980-01-01 00:00:00.
void ToFatDateTime(int64_t unix_time, uint16_t* date, uint16_t* time);
// Local time_t of a FAT date and time; -1 when the date is not valid.
int64_t FromFatDateTime(uint16_t date, uint16_t time);
