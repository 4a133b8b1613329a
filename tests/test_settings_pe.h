// A small 32-bit PE image whose resources hold a string table: what a game's
// executable carries its settings in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Lays out a PE image by writing little-endian fields at fixed offsets. The strings are first
// packed into blocks of 16, then a resource section is built with its directories in front and the
// blocks behind, and last the headers are written around it. The put helpers overwrite bytes and
// do not grow the vector, so each buffer must be sized before they are used.
inline void PePut16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PePut32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Entries by number; the resource section is at RVA 0x1000, file offset 0x200.
inline std::vector<uint8_t> BuildPeWithStrings(const std::map<uint32_t, std::u16string>& strings) {
  std::map<uint32_t, std::vector<uint8_t>> blocks;  // block id -> bytes
  // Entries 1-15 fall in block 1 and 16-18 in block 2; indexing alone creates the block.
  for (const auto& [n, s] : strings) blocks[(n >> 4) + 1];
  for (auto& [id, bytes] : blocks) {
    // A block always carries 16 slots, so a number absent from the map becomes a slot of length
    // zero.
    for (uint32_t i = 0; i < 16; ++i) {
      auto it = strings.find((id - 1) * 16 + i);
      std::u16string s = it == strings.end() ? std::u16string() : it->second;
      bytes.push_back(static_cast<uint8_t>(s.size()));
      bytes.push_back(static_cast<uint8_t>(s.size() >> 8));
      for (char16_t c : s) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
      }
    }
  }
  const uint32_t nb = static_cast<uint32_t>(blocks.size());
  // Each directory is a 16-byte header plus 8 bytes per entry. With two blocks, name_dirs is 56,
  // data_entries 104 and the first block starts at 136.
  const uint32_t root = 0, type_dir = 24, name_dirs = type_dir + 16 + 8 * nb;
  const uint32_t data_entries = name_dirs + 24 * nb;
  uint32_t block_at = data_entries + 16 * nb;
  std::vector<uint8_t> rsrc(block_at);
  PePut16(rsrc, root + 14, 1);
  PePut32(rsrc, root + 16, 6);
  // The high bit marks an offset to another directory; the language entry below leaves it clear
  // because it points at a data entry.
  PePut32(rsrc, root + 20, 0x80000000u | type_dir);
  PePut16(rsrc, type_dir + 14, static_cast<uint16_t>(nb));
  uint32_t k = 0;
  for (auto& [id, bytes] : blocks) {
    PePut32(rsrc, type_dir + 16 + 8 * k, id);
    PePut32(rsrc, type_dir + 20 + 8 * k, 0x80000000u | (name_dirs + 24 * k));
    uint32_t nd = name_dirs + 24 * k;
    PePut16(rsrc, nd + 14, 1);
    PePut32(rsrc, nd + 16, 0x411);
    PePut32(rsrc, nd + 20, data_entries + 16 * k);
    while (rsrc.size() % 4) rsrc.push_back(0);
    uint32_t at = static_cast<uint32_t>(rsrc.size());
    rsrc.insert(rsrc.end(), bytes.begin(), bytes.end());
    // A data entry holds an RVA, not a section offset: a block at 136 is recorded as 0x1088.
    PePut32(rsrc, data_entries + 16 * k, 0x1000 + at);
    PePut32(rsrc, data_entries + 16 * k + 4, static_cast<uint32_t>(bytes.size()));
    ++k;
  }
  std::vector<uint8_t> img(0x200 + rsrc.size());
  img[0] = 'M';
  img[1] = 'Z';
  PePut32(img, 0x3c, 0x40);
  PePut32(img, 0x40, 0x00004550u);
  PePut16(img, 0x44, 0x14c);
  PePut16(img, 0x46, 1);
  PePut16(img, 0x54, 224);
  PePut16(img, 0x56, 0x0102);
  const size_t opt = 0x58;
  PePut16(img, opt, 0x10b);
  PePut32(img, opt + 92, 16);
  // Directory slots are 8 bytes each, so 16 bytes in is slot 2, the resources.
  PePut32(img, opt + 96 + 16, 0x1000);
  PePut32(img, opt + 96 + 20, static_cast<uint32_t>(rsrc.size()));
  const size_t sec = opt + 224;
  const char name[] = ".rsrc";
  for (int i = 0; i < 5; ++i) img[sec + i] = static_cast<uint8_t>(name[i]);
  PePut32(img, sec + 8, static_cast<uint32_t>(rsrc.size()));
  PePut32(img, sec + 12, 0x1000);
  PePut32(img, sec + 16, static_cast<uint32_t>(rsrc.size()));
  PePut32(img, sec + 20, 0x200);
  std::copy(rsrc.begin(), rsrc.end(), img.begin() + 0x200);
  return img;
}
