/*
 * Checks device-independent bitmaps and draws them or extracts their palette. ReadBmpFile splits a
 * file into header part and pixel part and passes both to ReadDib, which fills a Dib only when
 * every check holds. The drawing functions and DibPalette then rely on those checks for depth,
 * table size and row length. A Dib points into the bytes it was read from and copies none of them,
 * so these must outlive it.
 */
#include "formats/bmp.h"

#include <cstring>

#include "formats/le_reader.h"

namespace {

// Colour-table entry i as blue, green, red; black past the table.
struct Table {
  // Sized for every index 8 bits can hold, so DrawDib looks colours up without a range check.
  // ReadDib caps table_entries at 256 to match.
  uint8_t bgr[256][3] = {};
  explicit Table(const Dib& d) {
    for (uint32_t i = 0; i < d.table_entries; ++i) std::memcpy(bgr[i], d.table + 4 * i, 3);
  }
};

// The index the key names, or -1.
int KeyIndex(const Dib& d, int32_t key) {
  if (key == -1) return -1;
  uint32_t k = static_cast<uint32_t>(key);
  // Entries that a pixel of this depth cannot name are left out: a 4-bit picture searches 16 at
  // most.
  uint32_t n = std::min<uint32_t>(d.table_entries, 1u << d.bits);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = d.table + 4 * i;
    // The key has red in its low byte while the table stores blue first, so key 0x0000FF finds the
    // entry 00 00 FF 00. The first match wins; a later entry of the same colour is still drawn.
    if (e[2] == (k & 0xff) && e[1] == ((k >> 8) & 0xff) && e[0] == ((k >> 16) & 0xff) && e[3] == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// The leftmost pixel sits in the highest bits. At 4 bits, pixel 5 is the low half of byte 2; at 1
// bit, pixel 10 is byte 1 shifted right by 5.
unsigned IndexAt(const uint8_t* row, int64_t c, int bits) {
  switch (bits) {
    case 8:
      return row[c];
    case 4:
      return (row[c >> 1] >> ((c & 1) ? 0 : 4)) & 0x0f;
    default:
      return (row[c >> 3] >> (7 - (c & 7))) & 1;
  }
}

}  // namespace

DibCheck ReadDib(std::span<const uint8_t> info, std::span<const uint8_t> bits, DibUse use, Dib* out) {
  *out = Dib{};
  if (info.size() < kDibHeaderSize) return DibCheck::kDamaged;
  uint32_t header_size = Le32(info, 0);
  if (header_size < kDibHeaderSize || header_size > info.size()) return DibCheck::kDamaged;
  int32_t width = static_cast<int32_t>(Le32(info, 4));
  int32_t height = static_cast<int32_t>(Le32(info, 8));
  Dib d;
  d.planes = Le16(info, 12);
  d.bits = Le16(info, 14);
  d.compression = Le32(info, 16);
  uint32_t used = Le32(info, 32);

  // The order of the tests decides which error is reported when several apply. The plane count is
  // checked for the indexed use alone.
  if (use == DibUse::kIndexed8) {
    if (d.planes != 1) return DibCheck::kBadPlanes;
    if (d.bits != 8) return DibCheck::kBadDepth;
    if (d.compression != 0) return DibCheck::kCompressed;
  } else {
    if (d.compression != 0) return DibCheck::kCompressed;
    if (d.bits != 1 && d.bits != 4 && d.bits != 8 && d.bits != 24) return DibCheck::kBadDepth;
  }

  // Height is limited on both sides before it is negated below, which also rules out the one
  // negative value that has no positive counterpart.
  if (width <= 0 || width > kDibMaxSide || height == 0 || height < -kDibMaxSide || height > kDibMaxSide)
    return DibCheck::kDamaged;
  d.width = width;
  d.height = height < 0 ? -height : height;
  d.top_down = height < 0;

  size_t table_bytes = info.size() - header_size;
  d.table = info.data() + header_size;
  d.table_entries = static_cast<uint32_t>(std::min<size_t>(table_bytes / 4, 256));
  if (d.bits <= 8 && use == DibUse::kTrueColour) {
    // A count of zero means the full table for the depth, for example 16 colours at 4 bits. The
    // indexed use skips this and accepts a shorter table.
    d.colours_used = used != 0 ? used : 1u << d.bits;
    if (d.colours_used > 256 || d.colours_used > table_bytes / 4) return DibCheck::kDamaged;
  }

  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, rounded up to 4 words
  // or 16 bytes.
  d.row_bytes = (static_cast<size_t>(d.width) * d.bits + 31) / 32 * 4;
  if (static_cast<uint64_t>(d.row_bytes) * static_cast<uint64_t>(d.height) > bits.size()) return DibCheck::kDamaged;
  d.rows = bits.data();
  *out = d;
  return DibCheck::kOk;
}

DibCheck ReadBmpFile(std::span<const uint8_t> file, DibUse use, Dib* out) {
  *out = Dib{};
  if (!LooksLikeBmp(file) || file.size() < kBmpFileHeaderSize + kDibHeaderSize) return DibCheck::kDamaged;
  uint32_t offset = Le32(file, 10);
  uint32_t header_size = Le32(file, kBmpFileHeaderSize);
  // Widened to 64 bits so that a huge header size cannot wrap the sum and slip under the offset.
  if (header_size < kDibHeaderSize || offset > file.size() || offset < kBmpFileHeaderSize + uint64_t{header_size})
    return DibCheck::kDamaged;
  // Everything between the file header and the pixels goes along as header and colour table, so
  // the pixel offset limits how many entries ReadDib finds.
  return ReadDib(file.subspan(kBmpFileHeaderSize, offset - kBmpFileHeaderSize), file.subspan(offset), use, out);
}

PixelRect DrawDib(const Dib& d, const DrawTarget& t, int32_t x, int32_t y, int32_t key) {
  if (!t.Usable(24) || !d.rows) return {};
  Visible v = ClipPicture(t, x, y, d.width, d.height);
  if (v.Empty()) return {};
  if (d.bits == 24) {
    uint32_t k = static_cast<uint32_t>(key);
    for (int64_t r = v.row0; r < v.row1; ++r) {
      const uint8_t* s = d.Row(r) + 3 * v.col0;
      // Rows and columns in v count within the picture; adding v.x and v.y gives the place in the
      // target.
      uint8_t* o = t.Row(v.y + r) + 3 * (v.x + v.col0);
      size_t n = static_cast<size_t>(v.col1 - v.col0);
      if (key == -1) {
        std::memcpy(o, s, 3 * n);
        continue;
      }
      for (size_t c = 0; c < n; ++c, s += 3, o += 3) {
        uint32_t p = s[0] | (s[1] << 8) | (s[2] << 16);
        if (p != k) std::memcpy(o, s, 3);
      }
    }
    return v.Rect();
  }
  Table table(d);
  // With no key, or one that matches no entry, skip is -1, which no pixel index equals, so every
  // visible pixel is drawn.
  int skip = KeyIndex(d, key);
  for (int64_t r = v.row0; r < v.row1; ++r) {
    const uint8_t* s = d.Row(r);
    uint8_t* o = t.Row(v.y + r) + 3 * (v.x + v.col0);
    for (int64_t c = v.col0; c < v.col1; ++c, o += 3) {
      unsigned i = IndexAt(s, c, d.bits);
      if (static_cast<int>(i) != skip) std::memcpy(o, table.bgr[i], 3);
    }
  }
  return v.Rect();
}

PixelRect DrawDibIndices(const Dib& d, const DrawTarget& t) {
  if (!t.Usable(8) || !d.rows || d.bits != 8) return {};
  Visible v = ClipPicture(t, 0, 0, d.width, d.height);
  if (v.Empty()) return {};
  // The picture is placed at 0, 0, so the same row and column serve both sides. Indices are copied
  // untranslated; their colours come from DibPalette.
  for (int64_t r = v.row0; r < v.row1; ++r)
    std::memcpy(t.Row(r) + v.col0, d.Row(r) + v.col0, static_cast<size_t>(v.col1 - v.col0));
  return v.Rect();
}

void DibPalette(const Dib& d, PicturePalette* out) {
  *out = PicturePalette{};
  out->count = static_cast<int>(d.table_entries);
  for (uint32_t i = 0; i < d.table_entries; ++i) {
    const uint8_t* e = d.table + 4 * i;
    // Packed with red highest, so the table bytes FF 00 00 become 0x0000FF. Entries past the table
    // stay undefined.
    out->rgb[i] = (uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0];
    out->defined[i] = true;
  }
}
