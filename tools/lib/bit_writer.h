// Bits into bytes, least significant bit of each byte first: the writing
// side of the engine's BitReader.
#pragma once

#include <cstdint>
#include <vector>

struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 8;  // bits of the last byte in use

  void Bit(unsigned b) {
    if (used == 8) {
      bytes.push_back(0);
      used = 0;
    }
    if (b & 1) bytes.back() |= static_cast<uint8_t>(1u << used);
    ++used;
  }
  // A k-bit field, least significant bit first.
  void Field(uint32_t v, int k) {
    for (int i = 0; i < k; ++i) Bit(v >> i);
  }
  // A code given as the bits in the order read.
  void Code(const char* s) {
    for (; *s; ++s) Bit(*s == '1');
  }
};
