/*
 * Edits a packed directory and its data in place. InsertGap and RemoveRange slide bytes within the
 * block and correct the stored offsets and the used length as they go. To replace an entry, a
 * caller runs BankFree, then BankFits, then BankPlace, which makes no space test of its own. Both
 * helpers can shift data, so a pointer from BankData or BankPlace holds only until the bank next
 * changes.
 */
#include "graphics/sprite_bank.h"

#include <algorithm>
#include <cstring>

#include "formats/le_reader.h"

namespace {

// The bank's word at off, which the caller has checked to lie in the block.
uint32_t Word(const SpriteBank& b, uint32_t off) { return Le32(LeBytes<4>({b.block.get(), b.capacity}, off)); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t* At(SpriteBank& b, uint32_t off) { return b.block.get() + off; }

// Opens n bytes at offset a, moving the used bytes above it up; the data
// offsets of entries first..count-1 follow.
void InsertGap(SpriteBank& b, uint32_t a, uint32_t n, uint32_t first) {
  if (b.count > 0) {
    // Gaps open at the directory's end or above it, so the records stay where they are while their
    // offsets are raised.
    for (uint32_t i = first; i < b.count; ++i) {
      uint32_t at = i * kBankEntryBytes + 16;
      Put32(At(b, at), Word(b, at) + n);
    }
  }
  if (a < b.used) std::memmove(At(b, a + n), At(b, a), b.used - a);
  std::memset(At(b, a), 0, n);
  b.used += n;
}

// Removes the bytes [a, e) of the used area; data above moves down.
void RemoveRange(SpriteBank& b, uint32_t a, uint32_t e) {
  if (e > b.used) e = b.used;
  if (a >= e) return;
  for (uint32_t i = 0; i < b.count; ++i) {
    uint32_t at = i * kBankEntryBytes + 16;
    uint32_t off = Word(b, at);
    if (off >= e) Put32(At(b, at), off - (e - a));
  }
  std::memmove(At(b, a), At(b, e), b.used - e);
  // used must shrink first, because the clearing below starts at the new end to wipe the vacated
  // tail.
  b.used -= e - a;
  std::memset(At(b, b.used), 0, e - a);
}

}  // namespace

bool BankAlloc(SpriteBank& b, uint32_t size) {
  BankRelease(b);
  if (size == 0) return true;
  b.block.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
  if (!b.block) return false;
  b.capacity = size;
  return true;
}

void BankRelease(SpriteBank& b) {
  b.block.reset();
  b.capacity = b.used = b.count = 0;
}

bool BankGetEntry(const SpriteBank& b, int64_t n, BankEntry* out) {
  if (n < 0 || n >= b.count || !b.block || (n + 1) * kBankEntryBytes > b.used) return false;
  LeCursor c({b.block.get() + n * kBankEntryBytes, kBankEntryBytes});
  out->format = c.I32();
  out->width = c.I32();
  out->height = c.I32();
  out->size = c.U32();
  out->offset = c.U32();
  return true;
}

void BankSetEntry(SpriteBank& b, uint32_t n, const BankEntry& v) {
  uint8_t* p = At(b, n * kBankEntryBytes);
  Put32(p, static_cast<uint32_t>(v.format));
  Put32(p + 4, static_cast<uint32_t>(v.width));
  Put32(p + 8, static_cast<uint32_t>(v.height));
  Put32(p + 12, v.size);
  Put32(p + 16, v.offset);
}

const uint8_t* BankData(const SpriteBank& b, const BankEntry& v) {
  // The sum is 64-bit: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass.
  if (!b.block || static_cast<uint64_t>(v.offset) + v.size > b.used) return nullptr;
  return b.block.get() + v.offset;
}

void BankFree(SpriteBank& b, int64_t n) {
  BankEntry v;
  if (!BankGetEntry(b, n, &v) || v.width == 0) return;
  uint32_t i = static_cast<uint32_t>(n);
  if (i + 1 == b.count) {
    // Data goes before the record, since removing the record first would shift the data and make
    // v.offset stale. With sizes 100 and 50, bytes 140..190 go, then record 20..40, and entry 0's
    // offset drops from 40 to 20.
    RemoveRange(b, v.offset, b.used);
    RemoveRange(b, i * kBankEntryBytes, (i + 1) * kBankEntryBytes);
    --b.count;
    return;
  }
  BankEntry next;
  BankGetEntry(b, i + 1, &next);
  RemoveRange(b, v.offset, next.offset);
  v.width = v.height = 0;
  v.size = 0;
  BankSetEntry(b, i, v);
}

bool BankFits(const SpriteBank& b, int64_t n, int64_t bytes) {
  // k counts the records still to be added: with 3 entries, n = 5 needs 3 more, or 60 bytes.
  int64_t k = std::max<int64_t>(0, n - static_cast<int64_t>(b.count) + 1);
  return bytes >= 0 && static_cast<int64_t>(b.used) + bytes + 20 * k < static_cast<int64_t>(b.capacity);
}

uint8_t* BankPlace(SpriteBank& b, uint32_t n, int32_t format, int32_t width, int32_t height, uint32_t bytes) {
  while (b.count <= n) {
    uint32_t i = b.count;
    InsertGap(b, i * kBankEntryBytes, kBankEntryBytes, 0);
    BankEntry v;
    if (i == 0) {
      v.offset = kBankEntryBytes;
    } else {
      BankEntry prev;
      BankGetEntry(b, i - 1, &prev);
      // The gap has already raised prev.offset by 20: a 100-byte entry moves from 20 to 40, so the
      // new one starts at 140.
      v.offset = prev.offset + prev.size;
    }
    ++b.count;
    BankSetEntry(b, i, v);
  }
  BankEntry v;
  BankGetEntry(b, n, &v);
  // A damaged directory cannot send the data outside the used area.
  if (v.offset > b.used || v.offset < b.count * kBankEntryBytes) v.offset = b.used;
  v.format = format;
  v.width = width;
  v.height = height;
  v.size = bytes;
  BankSetEntry(b, n, v);
  // The data goes in at the entry's offset; the entries after it move up.
  InsertGap(b, v.offset, bytes, n + 1);
  return At(b, v.offset);
}
