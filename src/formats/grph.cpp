#include "formats/grph.h"

#include <cstring>

#include "formats/bit_reader.h"
#include "formats/le_reader.h"

namespace {

uint8_t Nibble17(unsigned v) { return static_cast<uint8_t>((v & 0x0f) * 0x11); }

// Codes 0 to 11: 2 bits; 2 takes one more, 3 two more, and so on.
int PositionCode(BitReader& b) {
  uint32_t p = b.Get(2);
  if (p < 2) return static_cast<int>(p);
  if (p == 2) return 2 + static_cast<int>(b.Bit());
  uint32_t q = b.Get(2);
  if (q <= 2) return 4 + static_cast<int>(q);
  uint32_t r = b.Get(2);
  if (r <= 2) return 7 + static_cast<int>(r);
  return 10 + static_cast<int>(b.Bit());
}

// 1 is one; otherwise k = the bits up to and including the next 1, then k
// bits r: 2^k + r. -1 for a run of zeros no picture can need (a stream
// that ran out reads as zeros).
int64_t GammaLength(BitReader& b) {
  if (b.Bit()) return 1;
  int k = 1;
  while (!b.Bit()) {
    if (++k > 31 || b.Over()) return -1;
  }
  return (int64_t{1} << k) + b.Get(k);
}

// The pixel sink both formats share: the ring of recent output and the
// rows, written as they fill (only their visible part).
struct RowSink {
  uint8_t ring[kGrphRingSize] = {};
  uint32_t o = 0;  // pixels produced, modulo the ring by masking
  const DrawTarget& t;
  Visible v;
  int64_t row_len, rows;
  int64_t col = 0, row = 0;
  uint8_t* dst = nullptr;  // the current row's target pixel 0, or null when not visible
  int32_t transparent;
  uint8_t offset;  // added on the way to the target (Grph16)

  RowSink(const DrawTarget& target, const Visible& vis, int64_t len, int64_t n, int32_t tr, uint8_t off)
      : t(target), v(vis), row_len(len), rows(n), transparent(tr), offset(off) {
    SetRow();
  }
  void SetRow() { dst = v.HasRow(row) ? t.Row(v.y + row) + v.x : nullptr; }
  // Rows below the last visible one are not decoded.
  bool Done() const { return row >= v.row1; }
  void Put(uint8_t p) {
    ring[o & (kGrphRingSize - 1)] = p;
    ++o;
    if (dst && col >= v.col0 && col < v.col1 && p != transparent) dst[col] = static_cast<uint8_t>(p + offset);
    if (++col == row_len) {
      col = 0;
      ++row;
      SetRow();
    }
  }
  uint8_t Back(uint32_t dist) const { return ring[(o - dist) & (kGrphRingSize - 1)]; }
};

// The literal/copy structure of both formats; `literal` produces one pair.
template <typename Literal>
GrphStatus DecodePairs(BitReader& b, RowSink& s, Literal literal) {
  if (s.Done()) return GrphStatus::kOk;
  if (!literal()) return GrphStatus::kTruncated;
  int prev = 0;
  while (!s.Done()) {
    int code = PositionCode(b);
    if (b.Over()) return GrphStatus::kTruncated;
    if (code == prev) {
      prev = -1;
      do {
        if (!literal()) return GrphStatus::kTruncated;
      } while (!s.Done() && b.Bit());
      if (b.Over()) return GrphStatus::kTruncated;
      continue;
    }
    prev = code;
    int64_t n = GammaLength(b);
    if (n < 0 || b.Over()) return GrphStatus::kTruncated;
    uint32_t dist = static_cast<uint32_t>(kGrphCopies[code].dx + kGrphCopies[code].dy * s.row_len);
    for (int64_t k = 0; k < 2 * n && !s.Done(); ++k) s.Put(s.Back(dist));
  }
  return GrphStatus::kOk;
}

struct ColourLists {
  uint8_t list[16][16];
  ColourLists() {
    for (int k = 0; k < 16; ++k)
      for (int j = 0; j < 16; ++j) list[k][j] = static_cast<uint8_t>((-k - j) & 15);
  }
  // One ColourCode relative to colour k; the colour moves to the front.
  uint8_t Next(BitReader& b, uint8_t k) {
    int index;
    if (!b.Bit()) {
      index = static_cast<int>(b.Bit());
    } else if (!b.Bit()) {
      index = 2 + static_cast<int>(b.Bit());
    } else if (!b.Bit()) {
      index = 4 + static_cast<int>(b.Get(2));
    } else {
      uint32_t d = b.Get(2);
      index = 8 + static_cast<int>(d + 4 * b.Bit());
    }
    uint8_t* l = list[k & 15];
    uint8_t c = l[index];
    std::memmove(l + 1, l, static_cast<size_t>(index));
    l[0] = c;
    return c;
  }
};

}  // namespace

bool ReadGrph256Header(std::span<const uint8_t> file, GrphHeader* out) {
  *out = GrphHeader{};
  if (file.size() < kGrph256HeaderSize) return false;
  const uint8_t* p = file.data();
  uint16_t key = Le16(file, 1);
  out->key = key == 0xffff ? -1 : key;
  out->x = static_cast<int16_t>(Le16(file, 3));
  out->y = static_cast<int16_t>(Le16(file, 5));
  out->width = Le16(file, 9);
  out->height = Le16(file, 11);
  out->data = kGrph256HeaderSize;
  out->palette.count = 256;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* e = p + 13 + 4 * i;
    out->palette.defined[i] = (e[0] & 1) != 0;
    out->palette.rgb[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[3];
  }
  return true;
}

bool ReadGrph16Header(std::span<const uint8_t> file, GrphHeader* out) {
  *out = GrphHeader{};
  if (file.size() < kGrph16FixedSize) return false;
  const uint8_t* p = file.data();
  uint8_t flags = p[0];
  out->key = p[1] == 0xff ? -1 : p[1];
  out->x = static_cast<int16_t>(Le16(file, 2)) * 8;
  out->y = static_cast<int16_t>(Le16(file, 4));
  out->width = uint32_t{Le16(file, 8)} * 8;
  out->height = Le16(file, 10);
  size_t at = kGrph16FixedSize;
  if (flags & kGrph16NoPalette) {
    out->data = at;
    return true;
  }
  uint16_t mask = 0xffff;
  if (flags & kGrph16Mask) {
    if (file.size() < at + 2) return false;
    mask = Le16(file, at);
    at += 2;
  }
  size_t entries_size = (flags & kGrph16Nibbles) ? 24 : 48;
  if (file.size() < at + entries_size) return false;
  out->palette.count = 16;
  for (int i = 0; i < 16; ++i) {
    unsigned c[3];  // green, red, blue
    for (int j = 0; j < 3; ++j) {
      int n = 3 * i + j;
      c[j] = (flags & kGrph16Nibbles) ? (p[at + n / 2] >> ((n & 1) * 4)) : p[at + n];
    }
    out->palette.defined[i] = (mask >> i) & 1;
    out->palette.rgb[i] = (uint32_t{Nibble17(c[1])} << 16) | (uint32_t{Nibble17(c[0])} << 8) | Nibble17(c[2]);
  }
  out->data = at + entries_size;
  return true;
}

void PlaceGrph(int32_t placement, const GrphHeader& h, int32_t* x, int32_t* y) {
  if (placement == -1) {
    *x = h.x;
    *y = h.y;
  } else if (placement != 0) {
    *x = static_cast<int32_t>(static_cast<uint32_t>(*x) + static_cast<uint32_t>(h.x));
    *y = static_cast<int32_t>(static_cast<uint32_t>(*y) + static_cast<uint32_t>(h.y));
  }
}

int32_t Grph256Transparent(int32_t key_operand, const GrphHeader& h, uint8_t offset) {
  int32_t k = key_operand == -1 ? h.key : key_operand == -2 ? -1 : (key_operand & 0xffff);
  // An index past 255 (0xFFFF among them) names no pixel.
  if (k < 0 || k > 255) return -1;
  return static_cast<uint8_t>(k + offset);
}

int32_t Grph16Transparent(int32_t key_operand, const GrphHeader& h) {
  int32_t k = key_operand == -1 ? h.key : key_operand == -2 ? -1 : (key_operand & 0xff);
  return k > 15 ? -1 : k;
}

GrphStatus DrawGrph256(std::span<const uint8_t> file, const GrphHeader& h, const DrawTarget& t, int32_t x, int32_t y,
                       int32_t transparent, uint8_t offset, PixelRect* drawn) {
  *drawn = {};
  if (!t.Usable(8) || h.data > file.size()) return GrphStatus::kOk;
  Visible v = ClipPicture(t, x, y, h.width, h.height);
  if (v.Empty()) return GrphStatus::kOk;
  *drawn = v.Rect();
  BitReader b(file.data() + h.data, file.size() - h.data);
  RowSink s(t, v, h.width, h.height, transparent, 0);
  auto literal = [&]() {
    uint8_t left = static_cast<uint8_t>(b.Get(8) + offset);
    uint8_t right = static_cast<uint8_t>(b.Get(8) + offset);
    if (b.Over()) return false;
    s.Put(left);
    if (!s.Done()) s.Put(right);
    return true;
  };
  return DecodePairs(b, s, literal);
}

GrphStatus DrawGrph16(std::span<const uint8_t> file, const GrphHeader& h, const DrawTarget& t, int32_t x, int32_t y,
                      int32_t transparent, uint8_t offset, PixelRect* drawn) {
  *drawn = {};
  if (!t.Usable(8) || h.data > file.size()) return GrphStatus::kOk;
  Visible v = ClipPicture(t, x, y, h.width, h.height);
  if (v.Empty()) return GrphStatus::kOk;
  *drawn = v.Rect();
  BitReader b(file.data() + h.data, file.size() - h.data);
  RowSink s(t, v, h.width, h.height, transparent, offset);
  ColourLists lists;
  bool first = true;
  uint8_t last = 0;
  auto literal = [&]() {
    uint8_t left = first ? static_cast<uint8_t>(b.Get(4)) : lists.Next(b, last);
    first = false;
    uint8_t right = lists.Next(b, left);
    if (b.Over()) return false;
    s.Put(left);
    if (!s.Done()) s.Put(right);
    return true;
  };
  // The last pixel produced, copies included, is what a literal is coded
  // against: read it back from the ring.
  auto literal_after = [&]() {
    if (!first) last = s.Back(1);
    return literal();
  };
  return DecodePairs(b, s, literal_after);
}
