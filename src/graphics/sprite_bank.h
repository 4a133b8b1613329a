// A chip or sprite bank: one zero-filled block holding a directory of
// 20-byte entries (format/key, width, height, data size, data offset; five
// little-endian words) followed by the entries' data, packed in entry order
// with no gaps. Entries point at their data by offset into the block, so the
// block can be saved, loaded and moved as plain bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

constexpr uint32_t kBankEntryBytes = 20;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

struct SpriteBank {
  std::unique_ptr<uint8_t, FreeDeleter> block;
  uint32_t capacity = 0;  // bytes of the block
  uint32_t used = 0;      // directory + data
  uint32_t count = 0;     // directory entries
};

struct BankEntry {
  int32_t format = -1;
  int32_t width = 0, height = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
};

// Replaces the block by a zero-filled one of `size` bytes (0: none). False
// when the memory cannot be had; the bank is empty then.
[[nodiscard]] bool BankAlloc(SpriteBank& b, uint32_t size);
void BankRelease(SpriteBank& b);

// Entry n, or false when n is not in the directory.
bool BankGetEntry(const SpriteBank& b, int64_t n, BankEntry* out);
void BankSetEntry(SpriteBank& b, uint32_t n, const BankEntry& v);
// The entry's data inside the block, or null when it does not lie inside
// the used area (a damaged directory).
const uint8_t* BankData(const SpriteBank& b, const BankEntry& v);

// Frees entry n: the last entry leaves the directory; another keeps its
// number with width, height and size 0 and gives its data back.
void BankFree(SpriteBank& b, int64_t n);
// Whether `bytes` of new data for entry n, with the directory entries it
// needs, fit strictly inside the block.
bool BankFits(const SpriteBank& b, int64_t n, int64_t bytes);
// Makes entries count..n exist, then gives entry n `bytes` of zeroed data
// (the caller has checked BankFits and freed n). Returns its data.
uint8_t* BankPlace(SpriteBank& b, uint32_t n, int32_t format, int32_t width, int32_t height, uint32_t bytes);
