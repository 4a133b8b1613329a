// The archive's on-disk structures, parsed and checked against the file.
// Used by the engine's archive and by the archive tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr size_t kArchiveEntrySize = 22;
constexpr size_t kTagEntrySize = 16;
constexpr size_t kArchiveTrailerSize = 64;
constexpr size_t kArchiveNameSize = 14;

struct ArchiveEntry {
  char name[kArchiveNameSize] = {};  // always NUL-terminated after parsing
  uint32_t offset = 0;               // absolute offset in the data file (base already added)
  uint32_t length = 0;               // stored length
};

struct TagEntry {
  uint16_t attributes = 0;  // DOS attribute bits in the low byte
  uint16_t date = 0;        // FAT date, local time
  uint16_t time = 0;        // FAT time, local time
};

struct ArchiveIndex {
  std::vector<ArchiveEntry> entries;
  std::vector<TagEntry> tags;  // empty, or one per entry (missing ones read as zeros)
};

// Reads `n` bytes at `offset` of the carrying file; false on a short read.
using ArchiveReadAt = std::function<bool(uint64_t offset, void* dst, size_t n)>;

// List form: the list file's and the optional tag file's images. Entries whose
// member lies outside the data file (data_size bytes) are refused: the result
// is false with `why` set.
bool ParseArchiveList(const uint8_t* list, size_t list_len, const uint8_t* tags, size_t tags_len, uint64_t data_size,
                      ArchiveIndex* out, std::string* why);

// Appended form: the trailer in the last 64 bytes of a file of file_size bytes.
// Returns false when the file carries no archive (signature or zero word off)
// or when the trailer points outside the file.
bool ParseArchiveAppended(uint64_t file_size, const ArchiveReadAt& read, ArchiveIndex* out, std::string* why);

// The index of the first entry whose name matches, double-byte aware and
// ignoring the case of ASCII letters; -1 when none does.
int FindArchiveEntry(const ArchiveIndex& index, const char* name);
