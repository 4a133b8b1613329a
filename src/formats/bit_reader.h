// Bits from consecutive bytes, least significant bit of each byte first. A
// k-bit field is read first bit first, the first bit being its least
// significant. Reads past the end give zeros and set `Over`, so a decoder
// checks once per item instead of once per bit.
#pragma once

#include <cstddef>
#include <cstdint>

class BitReader {
 public:
  BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

  // Up to 32 bits.
  uint32_t Get(int k) {
    if (have_ < k) Refill();
    uint32_t v = static_cast<uint32_t>(buf_ & ((uint64_t{1} << k) - 1));
    buf_ >>= k;
    have_ -= k;
    return v;
  }
  uint32_t Bit() { return Get(1); }
  // Up to 32 bits, not consumed.
  uint32_t Peek(int k) {
    if (have_ < k) Refill();
    return static_cast<uint32_t>(buf_ & ((uint64_t{1} << k) - 1));
  }
  void Skip(int k) { Get(k); }

  // True once a bit past the end has been consumed.
  bool Over() const { return BitsConsumed() > uint64_t{n_} * 8; }
  uint64_t BitsConsumed() const { return uint64_t{used_bytes_} * 8 - static_cast<uint64_t>(have_); }
  size_t Size() const { return n_; }

 private:
  void Refill() {
    while (have_ <= 56) {
      uint64_t b = used_bytes_ < n_ ? p_[used_bytes_] : 0;
      buf_ |= b << have_;
      have_ += 8;
      ++used_bytes_;
    }
  }

  const uint8_t* p_;
  size_t n_;
  size_t used_bytes_ = 0;  // bytes moved into buf_, past the end included
  uint64_t buf_ = 0;
  int have_ = 0;
};
