/*
 * Builds archive images in memory from named, tagged members, and converts times to and from the
 * FAT format. Both archive forms share one layout step, which checks the names, appends the member
 * data to a buffer and fills the directory and tag table. The list form hands the three buffers
 * back separately; the appended form starts the buffer with the carrier and adds the tables and a
 * trailer that locates them. Results are built in locals and moved out only on success, so a
 * failure leaves the caller's output as it was.
 */
#include "archive_writer.h"

#include <cstring>
#include <ctime>
#include <limits>

#include "platform/text_codec.h"

namespace {

// Each marker is 16 characters; the copies below take exactly those and leave out the terminating
// NUL.
constexpr char kTrailerOpen[] = "ZUB SYSTEM G-SYS";
constexpr char kTrailerClose[] = "zub system g-sys";

// Writes the low byte first whatever the host's byte order. The vector must already reach past the
// written bytes, as nothing grows here.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// Returns false so that a caller can report and leave in one statement; why may be null.
bool Fail(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return false;
}

// Members laid out from `start`: appends their data to `blob` and returns
// the directory and tag table. Offsets are written relative to `base`.
bool Lay(const std::vector<ArchiveMemberSource>& members, uint64_t base, std::vector<uint8_t>* blob,
         std::vector<uint8_t>* dir, std::vector<uint8_t>* tags, std::string* why) {
  if (!CheckArchiveMemberNames(members, why)) return false;
  // The zero fill matters: it ends each name with NUL and clears the tag bytes that are not
  // written below.
  dir->assign(members.size() * kArchiveEntrySize, 0);
  tags->assign(members.size() * kTagEntrySize, 0);
  for (size_t k = 0; k < members.size(); ++k) {
    const ArchiveMemberSource& m = members[k];
    // blob already holds base bytes on entry. With a carrier of 1000 bytes and a first member of
    // 300, the offsets are 0 and 300, while the second member lies at file position 1300.
    uint64_t offset = blob->size() - base;
    // Offsets and lengths are stored in 32 bits, so the limit is tested before the casts, and on
    // the whole blob, carrier included.
    if (offset > std::numeric_limits<uint32_t>::max() || m.data.size() > std::numeric_limits<uint32_t>::max() ||
        blob->size() + m.data.size() > std::numeric_limits<uint32_t>::max())
      return Fail(why, "archive larger than 4 GiB");
    size_t e = k * kArchiveEntrySize;
    // The name field is 14 bytes and the name at most 13, so a NUL remains before the offset at
    // 14; the length follows at 18.
    std::memcpy(dir->data() + e, m.name.data(), m.name.size());
    Put32(*dir, e + 14, static_cast<uint32_t>(offset));
    Put32(*dir, e + 18, static_cast<uint32_t>(m.data.size()));
    size_t t = k * kTagEntrySize;
    Put16(*tags, t, m.tag.attributes);
    Put16(*tags, t + 2, m.tag.date);
    Put16(*tags, t + 4, m.tag.time);
    blob->insert(blob->end(), m.data.begin(), m.data.end());
  }
  return true;
}

}  // namespace

// Names already accepted gather in a scratch index, so duplicates are found by the same lookup
// that readers use.
bool CheckArchiveMemberNames(const std::vector<ArchiveMemberSource>& members, std::string* why) {
  ArchiveIndex seen;
  for (const ArchiveMemberSource& m : members) {
    const std::string shown = Cp932ToUtf8(m.name);
    if (m.name.empty()) return Fail(why, "empty member name");
    if (m.name.size() > kArchiveNameSize - 1)
      return Fail(why, shown + ": member name longer than 13 bytes in code page 932");
    for (size_t i = 0; i < m.name.size(); ++i) {
      uint8_t c = static_cast<uint8_t>(m.name[i]);
      // The second byte of a double-byte character may equal a backslash, so the pair is skipped
      // as a unit.
      if (IsCp932Lead(c) && i + 1 < m.name.size()) {
        ++i;
        continue;
      }
      if (c == 0 || c == '\\' || c == '/') return Fail(why, shown + ": member name holds a NUL or a separator");
    }
    if (m.name == "." || m.name == "..") return Fail(why, shown + ": not a member name");
    if (FindArchiveEntry(seen, m.name.c_str()) >= 0) return Fail(why, shown + ": member name given twice");
    ArchiveEntry e;
    std::memcpy(e.name, m.name.data(), m.name.size());
    seen.entries.push_back(e);
  }
  return true;
}

bool BuildArchiveList(const std::vector<ArchiveMemberSource>& members, ArchiveListImages* out, std::string* why) {
  ArchiveListImages images;
  if (!Lay(members, 0, &images.data, &images.list, &images.tags, why)) return false;
  *out = std::move(images);
  return true;
}

bool BuildArchiveAppended(const std::vector<uint8_t>& carrier, const std::vector<ArchiveMemberSource>& members,
                          std::vector<uint8_t>* out, std::string* why) {
  std::vector<uint8_t> file = carrier;
  std::vector<uint8_t> dir, tags;
  if (!Lay(members, carrier.size(), &file, &dir, &tags, why)) return false;
  // The directory begins where the member data ends. These positions count from the start of the
  // file, unlike the member offsets.
  uint64_t dir_off = file.size();
  uint64_t tag_off = dir_off + dir.size();
  if (tag_off + tags.size() + kArchiveTrailerSize > std::numeric_limits<uint32_t>::max())
    return Fail(why, "archive larger than 4 GiB");
  file.insert(file.end(), dir.begin(), dir.end());
  file.insert(file.end(), tags.begin(), tags.end());
  size_t t = file.size();
  // Trailer bytes not written below stay zero: 16 to 23 and 28 to 31.
  file.resize(t + kArchiveTrailerSize, 0);
  std::memcpy(file.data() + t, kTrailerOpen, 16);
  Put32(file, t + 24, static_cast<uint32_t>(carrier.size()));
  Put32(file, t + 32, static_cast<uint32_t>(dir_off));
  Put32(file, t + 36, static_cast<uint32_t>(dir.size()));
  Put32(file, t + 40, static_cast<uint32_t>(tag_off));
  Put32(file, t + 44, static_cast<uint32_t>(tags.size()));
  std::memcpy(file.data() + t + 48, kTrailerClose, 16);
  *out = std::move(file);
  return true;
}

// Packs local time into two 16-bit words. 2025-03-15 13:45:30 gives a date of 45, 3 and 15, or
// 0x5A6F, and a time of 13, 45 and 15, or 0x6DAF; an odd second is rounded down.
void ToFatDateTime(int64_t unix_time, uint16_t* date, uint16_t* time) {
  std::time_t tt = static_cast<std::time_t>(unix_time);
  std::tm tm{};
  if (localtime_r(&tt, &tm) == nullptr || tm.tm_year < 80) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  // The year has seven bits, so 1980 + 127 = 2107 is the last one; later times become its final
  // moment, 23:59:58.
  if (tm.tm_year > 80 + 127) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

int64_t FromFatDateTime(uint16_t date, uint16_t time) {
  int day = date & 31, month = (date >> 5) & 15;
  int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  // The bit fields can hold more than a clock allows: a seconds field of 30 means 60 and is
  // refused.
  if (day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59) return -1;
  std::tm tm{};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out whether daylight saving applied, as the FAT format does not record it.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}
