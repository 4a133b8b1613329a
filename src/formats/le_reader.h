// Little-endian numbers in bytes from files and scripts: bounded loads that
// never read outside their span, and a cursor that reads fields in order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

using ByteSpan = std::span<const uint8_t>;

// Whether the n bytes at `at` lie inside b (without overflow).
constexpr bool LeFits(ByteSpan b, uint64_t at, uint64_t n) { return at <= b.size() && n <= b.size() - at; }

// The value at `at`, or 0 when its bytes do not all lie inside b. Where 0 is
// a valid value, test LeFits first.
constexpr uint16_t Le16(ByteSpan b, uint64_t at) {
  if (!LeFits(b, at, 2)) return 0;
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
constexpr uint32_t Le32(ByteSpan b, uint64_t at) {
  if (!LeFits(b, at, 4)) return 0;
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
constexpr int32_t LeI32(ByteSpan b, uint64_t at) { return static_cast<int32_t>(Le32(b, at)); }

// Exactly N bytes at `at` of b, for a position the caller has checked
// (LeFits): the loads of a fixed-size span need no second test, which the
// executor's inner loop cannot afford.
template <size_t N>
constexpr std::span<const uint8_t, N> LeBytes(ByteSpan b, size_t at) {
  return b.subspan(at).template first<N>();
}
// One load on a little-endian machine, where the bytes are the number.
constexpr uint16_t Le16(std::span<const uint8_t, 2> b) {
  if constexpr (std::endian::native == std::endian::little) {
    if (!std::is_constant_evaluated()) {
      uint16_t v;
      std::memcpy(&v, b.data(), 2);
      return v;
    }
  }
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}
constexpr uint32_t Le32(std::span<const uint8_t, 4> b) {
  if constexpr (std::endian::native == std::endian::little) {
    if (!std::is_constant_evaluated()) {
      uint32_t v;
      std::memcpy(&v, b.data(), 4);
      return v;
    }
  }
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// Reads fields in order. A field that runs past the end reads as 0, leaves
// the position at the end and clears `ok`; so does every field after it.
struct LeCursor {
  ByteSpan bytes;
  size_t pos = 0;
  bool ok = true;

  constexpr explicit LeCursor(ByteSpan b, size_t at = 0) : bytes(b), pos(at <= b.size() ? at : b.size()) {
    ok = at <= b.size();
  }

  constexpr size_t Remaining() const { return bytes.size() - pos; }
  // The next n bytes, or an empty span (and not ok) when fewer remain.
  constexpr ByteSpan Take(size_t n) {
    if (!ok || n > Remaining()) {
      ok = false;
      pos = bytes.size();
      return {};
    }
    ByteSpan s = bytes.subspan(pos, n);
    pos += n;
    return s;
  }
  constexpr bool Skip(size_t n) { return Take(n).size() == n && ok; }
  constexpr uint8_t U8() {
    ByteSpan s = Take(1);
    return s.empty() ? 0 : s[0];
  }
  constexpr uint16_t U16() { return Le16(Take(2), 0); }
  constexpr uint32_t U32() { return Le32(Take(4), 0); }
  constexpr int32_t I32() { return static_cast<int32_t>(U32()); }
};
