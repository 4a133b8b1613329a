// The two packed palette formats for 8-bit surfaces: Grph256 (256 colours)
// and Grph16 (16 colours, x and width in units of 8 pixels). Both code
// pixel pairs as literals or copies from earlier output through a
// 4096-byte ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/draw_target.h"
#include "formats/picture_palette.h"

constexpr size_t kGrph256HeaderSize = 13 + 256 * 4;
constexpr size_t kGrph16FixedSize = 12;
constexpr uint8_t kGrph16NoPalette = 0x10;
constexpr uint8_t kGrph16Nibbles = 0x20;
constexpr uint8_t kGrph16Mask = 0x40;
constexpr int kGrphRingSize = 4096;

struct GrphHeader {
  int32_t key = -1;      // the file's transparent index or colour, -1 none
  int32_t x = 0, y = 0;  // stored position in pixels (Grph16's x already times 8)
  uint32_t width = 0;    // pixels (Grph16's already times 8)
  uint32_t height = 0;
  size_t data = 0;         // offset of the pixel stream
  PicturePalette palette;  // file index order
};

// False when the file is too short for its header (and palette section).
bool ReadGrph256Header(std::span<const uint8_t> file, GrphHeader* out);
bool ReadGrph16Header(std::span<const uint8_t> file, GrphHeader* out);

// Placement -1: the stored position; 0: (x, y); anything else: stored
// plus (x, y).
void PlaceGrph(int32_t placement, const GrphHeader& h, int32_t* x, int32_t* y);
// The transparent value to compare written pixels with, -1 for none. Key
// operand -1 takes the file's, -2 none, else its low 16 bits (Grph256,
// shifted by the palette offset like the pixels) or low byte (Grph16).
int32_t Grph256Transparent(int32_t key_operand, const GrphHeader& h, uint8_t offset);
int32_t Grph16Transparent(int32_t key_operand, const GrphHeader& h);

enum class GrphStatus { kOk, kTruncated };

// Decodes the picture's rows into an 8-bit target at (x, y), clipped,
// adding `offset` to every pixel (modulo 256). `transparent` as from the
// functions above. *drawn receives the rectangle covered.
GrphStatus DrawGrph256(std::span<const uint8_t> file, const GrphHeader& h, const DrawTarget& t, int32_t x, int32_t y,
                       int32_t transparent, uint8_t offset, PixelRect* drawn);
GrphStatus DrawGrph16(std::span<const uint8_t> file, const GrphHeader& h, const DrawTarget& t, int32_t x, int32_t y,
                      int32_t transparent, uint8_t offset, PixelRect* drawn);

// The pieces of the shared code, for the encoders and tests.
struct GrphCopy {
  int8_t dx, dy;
};
inline constexpr GrphCopy kGrphCopies[12] = {{0, 2},  {2, 0}, {0, 1}, {2, 2},  {0, 4}, {-2, 1},
                                             {-2, 2}, {2, 1}, {2, 4}, {-2, 4}, {4, 2}, {-4, 2}};
