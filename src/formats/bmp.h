// Device-independent bitmaps: BMP files and the bitmaps other readers hand
// over (an information header, its colour table, the pixel rows). Only
// uncompressed 1-, 4-, 8- and 24-bit bitmaps are drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/draw_target.h"
#include "formats/picture_palette.h"

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kDibHeaderSize = 40;
constexpr int32_t kDibMaxSide = 16384;

// What a bitmap must be for the reader that takes it.
enum class DibUse {
  kTrueColour,  // into 24-bit surfaces: 1, 4, 8 or 24 bits, uncompressed
  kIndexed8,    // into 8-bit surfaces: one plane, 8 bits, uncompressed
};

enum class DibCheck { kOk, kDamaged, kCompressed, kBadDepth, kBadPlanes };

struct Dib {
  int32_t width = 0, height = 0;  // height always positive
  bool top_down = false;
  uint16_t planes = 0, bits = 0;
  uint32_t compression = 0;
  const uint8_t* table = nullptr;  // colour table: 4 bytes an entry (blue, green, red, 0)
  uint32_t table_entries = 0;      // entries that lie inside the data, at most 256
  uint32_t colours_used = 0;       // entries the header declares (0 for 24 bits)
  const uint8_t* rows = nullptr;   // stored rows, `row_bytes` apart
  size_t row_bytes = 0;

  // Stored row of picture row r (0 = top).
  const uint8_t* Row(int64_t r) const { return rows + static_cast<size_t>(top_down ? r : height - 1 - r) * row_bytes; }
};

// `info` is the information header followed by its colour table; `bits`
// the pixel rows. Every size is checked against the spans given.
DibCheck ReadDib(std::span<const uint8_t> info, std::span<const uint8_t> bits, DibUse use, Dib* out);
// A whole BMP file: "BM", the file header, the information header at 14
// and the rows at the offset stored at 10.
DibCheck ReadBmpFile(std::span<const uint8_t> file, DibUse use, Dib* out);
inline bool LooksLikeBmp(std::span<const uint8_t> file) { return file.size() >= 2 && file[0] == 'B' && file[1] == 'M'; }

// Draws into a 24-bit target at (x, y), clipped. key -1: none; for 24 bits
// a pixel equal to key (0x00RRGGBB) is skipped; for indexed bitmaps the
// first colour-table entry equal to the key read as a COLORREF (red low)
// is transparent, and no match means no transparency. Returns the
// rectangle written.
PixelRect DrawDib(const Dib& dib, const DrawTarget& t, int32_t x, int32_t y, int32_t key);

// Draws an 8-bit bitmap's indices into an 8-bit target at its top-left
// corner, clipped, without key.
PixelRect DrawDibIndices(const Dib& dib, const DrawTarget& t);
// The colour table as a palette (every entry it holds is defined).
void DibPalette(const Dib& dib, PicturePalette* out);
