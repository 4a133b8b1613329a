/*
 * Remembers scan results in a hash table with linear probing. KeepScan enlarges the table before
 * it stores, and FindScan follows the same probe path until it meets the key or an empty slot.
 */
#include "script/scan_memo.h"

namespace {

// Adding 1 keeps position 0 with kind 0 apart from the empty mark; position 16 with kind 2 gives
// 131. Kinds must stay below 8 or they would mix with the position bits.
uint64_t Key(uint32_t pos, uint8_t kind) { return ((uint64_t{pos} << 3) | kind) + 1; }

size_t Home(uint64_t key, size_t mask) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask; }

void Put(std::vector<ScanMemo::Slot>& slots, const ScanMemo::Slot& s) {
  const size_t mask = slots.size() - 1;
  for (size_t i = Home(s.key, mask);; i = (i + 1) & mask) {
    if (slots[i].key == 0 || slots[i].key == s.key) {
      slots[i] = s;
      return;
    }
  }
}

}  // namespace

const ScanMemo::Slot* FindScan(const ScanMemo& m, uint32_t pos, uint8_t kind) {
  if (m.slots.empty()) return nullptr;
  const uint64_t key = Key(pos, kind);
  const size_t mask = m.slots.size() - 1;
  for (size_t i = Home(key, mask);; i = (i + 1) & mask) {
    const ScanMemo::Slot& s = m.slots[i];
    if (s.key == key) return &s;
    if (s.key == 0) return nullptr;
  }
}

void KeepScan(ScanMemo& m, uint32_t pos, uint8_t kind, uint32_t at, uint16_t opcode, uint16_t size) {
  // At most half full, so that a probe always meets an empty slot.
  if ((m.used + 1) * 2 > m.slots.size()) {
    std::vector<ScanMemo::Slot> grown(m.slots.empty() ? 64 : m.slots.size() * 2);
    for (const ScanMemo::Slot& s : m.slots)
      if (s.key != 0) Put(grown, s);
    m.slots.swap(grown);
  }
  const ScanMemo::Slot s{Key(pos, kind), at, opcode, size};
  // Must run before Put, so that replacing a kept key is not counted twice.
  if (!FindScan(m, pos, kind)) ++m.used;
  Put(m.slots, s);
}
