/*
 * Draws a PT1 picture onto a 24-bit target, clipped to it. DrawPt1Pixels reads the header, clips,
 * and picks a decoder by version: DrawPacked unpacks the LZSS stream into one buffer and then
 * copies the visible part, while DrawPredictive rebuilds each row from its neighbours and copies
 * it out before the next. A stream that ends early still has its whole pixels drawn. ResolvePt1Key
 * and PlacePt1 turn a caller's operands into the key and position that drawing takes.
 */
#include "formats/pt1.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "formats/bit_reader.h"
#include "formats/le_reader.h"
#include "formats/lzss.h"

namespace {

uint32_t PixelValue(const uint8_t* bgr) { return bgr[0] | (bgr[1] << 8) | (bgr[2] << 16); }

// Copies decoded pixels [col0, col1) of a picture row into the target.
void PutRow(const DrawTarget& t, const Visible& v, int64_t r, const uint8_t* row, int64_t col1, Pt1Key key) {
  uint8_t* o = t.Row(v.y + r) + 3 * (v.x + v.col0);
  const uint8_t* s = row + 3 * v.col0;
  if (!key.on) {
    // In a truncated row col1 may lie left of col0; without the test the negative length would
    // become a huge size_t.
    if (col1 > v.col0) std::memcpy(o, s, static_cast<size_t>(3 * (col1 - v.col0)));
    return;
  }
  // PixelValue leaves the top byte zero, so a key with any of its top eight bits set matches no
  // pixel and everything is copied.
  for (int64_t c = v.col0; c < col1; ++c, s += 3, o += 3)
    if (PixelValue(s) != key.value) std::memcpy(o, s, 3);
}

// Versions 0 and 1: the LZSS output is the picture's rows one after the
// other. It is decoded as far as the last visible row, into a buffer no
// larger than the stream can fill.
Pt1Status DrawPacked(std::span<const uint8_t> stream, const DrawTarget& t, const Visible& v, uint32_t width, bool grey,
                     Pt1Key key, int channel_mode) {
  uint64_t bpp = grey ? 1 : 3;
  uint64_t row_len = width * bpp;
  uint64_t need = static_cast<uint64_t>(v.row1) * row_len;
  uint64_t len = std::min(need, LzssMaxUnpackedLength(stream.size()));
  if (len > SIZE_MAX) return Pt1Status::kNoMemory;
  std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[static_cast<size_t>(std::max<uint64_t>(len, 1))]);
  if (!out) return Pt1Status::kNoMemory;
  size_t produced = 0;
  LzssDecodeStream(stream.data(), stream.size(), out.get(), static_cast<size_t>(len), &produced);

  for (int64_t r = v.row0; r < v.row1; ++r) {
    uint64_t start = static_cast<uint64_t>(r) * row_len;
    if (start >= produced) break;
    // Only whole pixels count: with 4 pixels of 3 bytes to a row and 20 bytes produced, row 1
    // starts at byte 12 and has 8 bytes, hence 2 pixels.
    int64_t have = static_cast<int64_t>((produced - start) / bpp);
    int64_t col1 = std::min<int64_t>(v.col1, have);
    const uint8_t* row = out.get() + start;
    if (!grey) {
      PutRow(t, v, r, row, col1, key);
      continue;
    }
    uint8_t* o = t.Row(v.y + r) + 3 * (v.x + v.col0);
    for (int64_t c = v.col0; c < col1; ++c, o += 3) {
      uint8_t b = row[c];
      // A single-channel mode leaves the target's other two channels as they were. Any value
      // besides 1, 2 and 4 writes all three, and the key is not consulted for intensities.
      switch (channel_mode) {
        case kPt1Blue:
          o[0] = b;
          break;
        case kPt1Green:
          o[1] = b;
          break;
        case kPt1Red:
          o[2] = b;
          break;
        default:
          o[0] = o[1] = o[2] = b;
      }
    }
  }
  // Measured against the rows down to the last visible one, so data missing below that is not
  // reported.
  return produced < need ? Pt1Status::kTruncated : Pt1Status::kOk;
}

struct DeltaEntry {
  uint8_t length = 0;
  int8_t delta = 0;
};
// Every 15-bit window of the stream to the delta code it starts with.
constexpr std::array<DeltaEntry, 1 << kPt1DeltaMaxLength> BuildDeltaTable() {
  std::array<DeltaEntry, 1 << kPt1DeltaMaxLength> t{};
  // A code occupies the low bits of the index and the loop runs through all values of the bits
  // above it. "010" is stored as 2 with length 3, so it fills 2, 10, 18 and so on, 4096 entries.
  // The 26 codes are prefix-free and together fill all 32768 entries, so no window finds a zero
  // length.
  for (const Pt1DeltaCode& c : kPt1DeltaCodes)
    for (uint32_t hi = 0; hi < (1u << (kPt1DeltaMaxLength - c.length)); ++hi)
      t[c.bits | (hi << c.length)] = {c.length, c.delta};
  return t;
}
constexpr std::array<DeltaEntry, 1 << kPt1DeltaMaxLength> kDeltaTable = BuildDeltaTable();

// Holds the bit position for the whole picture; pixels must be decoded strictly in order, since
// each call consumes a varying number of bits.
struct Predictor {
  BitReader bits;

  void Deltas(const uint8_t* base, uint8_t* out) {
    for (int ch = 0; ch < 3; ++ch) {
      DeltaEntry e = kDeltaTable[bits.Peek(kPt1DeltaMaxLength)];
      bits.Skip(e.length);
      // The sum wraps modulo 256: a base of 250 with delta 12 gives 6.
      out[ch] = static_cast<uint8_t>(base[ch] + e.delta);
    }
  }
  void Literal(uint8_t* out) {
    for (int ch = 0; ch < 3; ++ch) out[ch] = static_cast<uint8_t>(bits.Get(8));
  }
  // Row 0 from its left neighbour, and the first pixel of a row from the
  // one above: 1 same, 01 deltas, 00 literal.
  void FromOne(const uint8_t* p, uint8_t* out) {
    if (bits.Bit()) {
      std::memcpy(out, p, 3);
    } else if (bits.Bit()) {
      Deltas(p, out);
    } else {
      Literal(out);
    }
  }
  void FromThree(const uint8_t* l, const uint8_t* u, const uint8_t* ul, uint8_t* out) {
    uint8_t g[3];
    // Left plus above minus above-left, wrapped to a byte: 10 + 20 - 200 gives 86.
    for (int ch = 0; ch < 3; ++ch) g[ch] = static_cast<uint8_t>(l[ch] + u[ch] - ul[ch]);
    if (bits.Bit()) return Deltas(g, out);                             // 1
    if (bits.Bit()) return static_cast<void>(std::memcpy(out, g, 3));  // 01
    if (bits.Bit()) {                                                  // 001x
      if (bits.Bit()) return static_cast<void>(std::memcpy(out, l, 3));
      return Deltas(l, out);
    }
    if (bits.Bit()) return Literal(out);  // 0001
    // The first bit read lands in bit 0, so the bits 0 then 1 make 2; that is why case 2 stands
    // for 000001.
    uint32_t two = bits.Get(2);           // 0000, then two bits in the order read
    switch (two) {
      case 0:  // 000000
        std::memcpy(out, ul, 3);
        break;
      case 2:  // 000001
        std::memcpy(out, u, 3);
        break;
      case 1:  // 000010
        Deltas(ul, out);
        break;
      default:  // 000011
        Deltas(u, out);
    }
  }
};

// Version 2, two rows at a time: the row above feeds the predictors and
// each finished row is copied out (with the key, skipping its pixels).
Pt1Status DrawPredictive(std::span<const uint8_t> file, const DrawTarget& t, const Visible& v, uint32_t width,
                         Pt1Key key) {
  if (file.size() < kPt1HeaderSize + 3) return Pt1Status::kTruncated;
  // The three bytes between header and bit stream are the first pixel, stored raw.
  std::span<const uint8_t> stream = file.subspan(kPt1HeaderSize + 3);
  // Every pixel after the first takes at least one bit.
  uint64_t cap = std::min<uint64_t>(width, uint64_t{stream.size()} * 8 + 1);
  if (cap * 6 > SIZE_MAX) return Pt1Status::kNoMemory;
  std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[static_cast<size_t>(cap * 6)]);
  if (!rows) return Pt1Status::kNoMemory;
  uint8_t* up = rows.get();
  uint8_t* cur = up + cap * 3;
  Predictor p{BitReader(stream.data(), stream.size())};

  // Starts at row 0 even when the upper rows are clipped, because every row is predicted from the
  // one before it.
  for (int64_t r = 0; r < v.row1; ++r) {
    int64_t count = 0;
    if (r == 0) {
      std::memcpy(cur, file.data() + kPt1HeaderSize, 3);
      count = 1;
    } else {
      p.FromOne(up, cur);
      if (!p.bits.Over()) count = 1;
    }
    // count equals c only while every earlier pixel of the row was complete, so a failed first
    // pixel skips the loop.
    for (int64_t c = 1; count == c && c < static_cast<int64_t>(width); ++c) {
      uint8_t px[3];
      if (r == 0) {
        p.FromOne(cur + 3 * (c - 1), px);
      } else {
        p.FromThree(cur + 3 * (c - 1), up + 3 * c, up + 3 * (c - 1), px);
      }
      // The pixel is built in px and tested before it is stored, so one made from bits past the
      // end never reaches the row.
      if (p.bits.Over() || c >= static_cast<int64_t>(cap)) break;
      std::memcpy(cur + 3 * c, px, 3);
      ++count;
    }
    if (v.HasRow(r)) PutRow(t, v, r, cur, std::min<int64_t>(v.col1, count), key);
    // Later rows rely on this return: when cap is below width, row 0 can never be full, so no
    // further row indexes past the buffers.
    if (count < static_cast<int64_t>(width)) return Pt1Status::kTruncated;
    // The finished row becomes the one above, and the older buffer is overwritten next.
    std::swap(up, cur);
  }
  return Pt1Status::kOk;
}

}  // namespace

bool ReadPt1Header(std::span<const uint8_t> file, Pt1Header* out) {
  // A short file leaves *out untouched. The fields below take 24 of the 32 bytes; the last eight
  // are not read.
  if (file.size() < kPt1HeaderSize) return false;
  LeCursor c(file);
  out->version = c.U32();
  out->key = c.U32();
  out->x = c.I32();
  out->y = c.I32();
  out->width = c.U32();
  out->height = c.U32();
  return true;
}

Pt1Key ResolvePt1Key(int32_t operand, const Pt1Header& h) {
  if (operand == -2) return {};
  if (operand == -1) return {true, h.key};
  // Other negative operands become values above 0x00FFFFFF, which no pixel equals: -3 gives
  // 0xFFFFFFFD, so nothing is skipped.
  return {true, static_cast<uint32_t>(operand)};
}

void PlacePt1(int32_t placement, const Pt1Header& h, int32_t* x, int32_t* y) {
  // x and y carry the caller's position in and the result out; for placements other than -1 and 1
  // they are left alone.
  if (placement == -1) {
    *x = h.x;
    *y = h.y;
  } else if (placement == 1) {
    // Wrapping sums, as 32-bit registers give them.
    *x = static_cast<int32_t>(static_cast<uint32_t>(*x) + static_cast<uint32_t>(h.x));
    *y = static_cast<int32_t>(static_cast<uint32_t>(*y) + static_cast<uint32_t>(h.y));
  }
}

Pt1Status DrawPt1Pixels(std::span<const uint8_t> file, const DrawTarget& t, int32_t x, int32_t y, Pt1Key key,
                        int channel_mode, PixelRect* drawn) {
  *drawn = {};
  Pt1Header h;
  if (!ReadPt1Header(file, &h)) return Pt1Status::kTruncated;
  if (h.version > kPt1LastVersion) return Pt1Status::kBadVersion;
  // An unusable target or a picture wholly clipped away counts as success, with *drawn left empty.
  if (!t.Usable(24)) return Pt1Status::kOk;
  Visible v = ClipPicture(t, x, y, h.width, h.height);
  if (v.Empty()) return Pt1Status::kOk;
  *drawn = v.Rect();
  // The predictive decoder gets the whole file, as it finds its first pixel behind the header
  // itself. *drawn is already set, so after a truncated stream it still names the full clipped
  // rectangle.
  if (h.version == 2) return DrawPredictive(file, t, v, h.width, key);
  return DrawPacked(file.subspan(kPt1HeaderSize), t, v, h.width, h.version == 1, key, channel_mode);
}
