/*
 * Reads an archive's directory and tag table into an ArchiveIndex and looks members up by name.
 * The two parsers differ in where the tables come from: ParseArchiveList is handed their images,
 * while ParseArchiveAppended locates them through a trailer and fetches them with the caller's
 * read function. Both then go through ParseEntries and ParseTags, filling a local index that is
 * moved to the result at the end, so a failure leaves the caller with an empty index rather than
 * half of one.
 */
#include "formats/archive_format.h"

#include <cstring>

#include "formats/le_reader.h"
#include "platform/text_codec.h"

namespace {

// Both signatures fill their 16 bytes with no terminating zero, so they must be compared with
// memcmp and not as strings.
constexpr char kTrailerOpen[16] = {'Z', 'U', 'B', ' ', 'S', 'Y', 'S', 'T', 'E', 'M', ' ', 'G', '-', 'S', 'Y', 'S'};
constexpr char kTrailerClose[16] = {'z', 'u', 'b', ' ', 's', 'y', 's', 't', 'e', 'm', ' ', 'g', '-', 's', 'y', 's'};

// The result is false in every case, so a caller can report and return in one statement; why may
// be null.
bool Fail(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return false;
}

// Reads the directory entries (a partial last entry is ignored), adding
// base to each offset; refuses a member that lies outside the file.
bool ParseEntries(const uint8_t* dir, size_t dir_len, uint64_t base, uint64_t file_size, std::vector<ArchiveEntry>* out,
                  std::string* why) {
  // A directory of 50 bytes gives 2 entries, and the last 6 bytes are ignored.
  size_t count = dir_len / kArchiveEntrySize;
  out->assign(count, ArchiveEntry{});
  for (size_t k = 0; k < count; ++k) {
    ByteSpan p(dir + k * kArchiveEntrySize, kArchiveEntrySize);
    ArchiveEntry& e = (*out)[k];
    std::memcpy(e.name, p.data(), kArchiveNameSize);
    // A name that fills all 14 bytes loses its last one. NameMatches has no length limit and
    // depends on this terminator.
    e.name[kArchiveNameSize - 1] = '\0';
    // Summed in 64 bits, so that an overflow is seen by the next check instead of wrapping to a
    // small offset.
    uint64_t offset = base + Le32(p, 14);
    uint32_t length = Le32(p, 18);
    if (offset > UINT32_MAX) return Fail(why, "entry " + std::to_string(k) + ": offset wraps around with the base");
    // Comparing with the space left avoids adding offset and length. In a file of 100 bytes a
    // member at 90 may have 10 bytes but not 11.
    if (offset > file_size || length > file_size - offset)
      return Fail(why, "entry " + std::to_string(k) + ": member lies outside the file");
    e.offset = static_cast<uint32_t>(offset);
    e.length = length;
  }
  return true;
}

// One tag per entry; a tag table shorter than the directory reads as zeros.
void ParseTags(const uint8_t* tags, size_t tags_len, size_t count, std::vector<TagEntry>* out) {
  out->assign(count, TagEntry{});
  // Tags beyond the number of entries are ignored, and the first 6 bytes of each 16-byte record
  // are used.
  size_t have = tags_len / kTagEntrySize;
  for (size_t k = 0; k < count && k < have; ++k) {
    LeCursor c(ByteSpan(tags + k * kTagEntrySize, kTagEntrySize));
    (*out)[k].attributes = c.U16();
    (*out)[k].date = c.U16();
    (*out)[k].time = c.U16();
  }
}

uint8_t FoldAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

// `entry` is NUL-terminated within its 14 bytes; a double-byte character
// compares as one unit so that its trail byte is never folded.
bool NameMatches(const char* name, const char* entry) {
  for (size_t i = 0;; ++i) {
    uint8_t a = static_cast<uint8_t>(name[i]);
    uint8_t b = static_cast<uint8_t>(entry[i]);
    if (IsCp932Lead(a)) {
      // For a lead byte both bytes must be equal as they stand: 0x83 0x61 and 0x83 0x41 are
      // different characters, though folding the second byte would make them the same.
      if (a != b || name[i + 1] != entry[i + 1]) return false;
      // A name may end on a lone lead byte. Without this test the loop would step over the
      // terminator and read on.
      if (name[i + 1] == '\0') return true;
      ++i;
      continue;
    }
    if (FoldAscii(a) != FoldAscii(b)) return false;
    if (a == 0) return true;
  }
}

}  // namespace

bool ParseArchiveList(const uint8_t* list, size_t list_len, const uint8_t* tags, size_t tags_len, uint64_t data_size,
                      ArchiveIndex* out, std::string* why) {
  *out = ArchiveIndex{};
  // A null list counts as an empty directory and parses successfully with no entries.
  if (list == nullptr) list_len = 0;
  ArchiveIndex index;
  if (!ParseEntries(list, list_len, 0, data_size, &index.entries, why)) return false;
  // Null tags leave the tag list empty, while a table that is present but short still gives one
  // tag per entry.
  if (tags != nullptr) ParseTags(tags, tags_len, index.entries.size(), &index.tags);
  *out = std::move(index);
  return true;
}

bool ParseArchiveAppended(uint64_t file_size, const ArchiveReadAt& read, ArchiveIndex* out, std::string* why) {
  *out = ArchiveIndex{};
  if (file_size < kArchiveTrailerSize) return Fail(why, "file too short for an archive trailer");
  uint8_t t[kArchiveTrailerSize];
  if (!read(file_size - kArchiveTrailerSize, t, sizeof(t))) return Fail(why, "cannot read the archive trailer");
  const ByteSpan trailer(t);
  if (std::memcmp(t, kTrailerOpen, 16) != 0 || std::memcmp(t + 48, kTrailerClose, 16) != 0)
    return Fail(why, "no archive trailer (signature differs)");
  if (Le32(trailer, 16) != 0) return Fail(why, "no archive trailer (word at 16 is not zero)");

  // The base is added to the members' offsets in ParseEntries; the directory and tag table offsets
  // are used without it.
  uint32_t base = Le32(trailer, 24);
  uint32_t dir_off = Le32(trailer, 32);
  uint32_t dir_len = Le32(trailer, 36);
  uint32_t tag_off = Le32(trailer, 40);
  uint32_t tag_len = Le32(trailer, 44);
  // Checked before the buffers are allocated, so the trailer cannot ask for more memory than the
  // file has bytes.
  if (dir_off > file_size || dir_len > file_size - dir_off) return Fail(why, "directory lies outside the file");
  if (tag_off > file_size || tag_len > file_size - tag_off) return Fail(why, "tag table lies outside the file");

  std::vector<uint8_t> dir(dir_len);
  if (dir_len > 0 && !read(dir_off, dir.data(), dir_len)) return Fail(why, "cannot read the directory");
  std::vector<uint8_t> tags(tag_len);
  if (tag_len > 0 && !read(tag_off, tags.data(), tag_len)) return Fail(why, "cannot read the tag table");

  ArchiveIndex index;
  if (!ParseEntries(dir.data(), dir.size(), base, file_size, &index.entries, why)) return false;
  ParseTags(tags.data(), tags.size(), index.entries.size(), &index.tags);
  *out = std::move(index);
  return true;
}

int FindArchiveEntry(const ArchiveIndex& index, const char* name) {
  if (name == nullptr) return -1;
  for (size_t k = 0; k < index.entries.size(); ++k)
    if (NameMatches(name, index.entries[k].name)) return static_cast<int>(k);
  return -1;
}
