// PT1 pictures: a 32-byte header and 24-bit pixels, LZSS-packed (version
// 0), LZSS-packed intensities (version 1) or in a predictive bit code
// (version 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/draw_target.h"

constexpr size_t kPt1HeaderSize = 32;
constexpr uint32_t kPt1LastVersion = 2;

struct Pt1Header {
  uint32_t version = 0;
  uint32_t key = 0;  // default transparent colour, 0x00RRGGBB
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

// False when the file is shorter than the header.
bool ReadPt1Header(std::span<const uint8_t> file, Pt1Header* out);

struct Pt1Key {
  bool on = false;
  uint32_t value = 0;  // 0x00RRGGBB
};
// The key operand: -2 none, -1 the header's default, anything else itself.
Pt1Key ResolvePt1Key(int32_t operand, const Pt1Header& h);
// Placement -1: the stored position; 1: stored plus (x, y); else (x, y).
void PlacePt1(int32_t placement, const Pt1Header& h, int32_t* x, int32_t* y);

// Channel mode of version 1: the channels an intensity is written to.
constexpr int kPt1Blue = 1, kPt1Green = 2, kPt1Red = 4, kPt1Grey = 7;

enum class Pt1Status {
  kOk,
  kTruncated,   // the stream ended early: what it held is drawn, the rest left as it was
  kBadVersion,  // nothing drawn
  kNoMemory,    // working storage could not be had; nothing drawn
};

// Draws the picture with its top-left corner at (x, y) of a 24-bit target,
// clipped; *drawn receives the rectangle of the target it covers.
Pt1Status DrawPt1Pixels(std::span<const uint8_t> file, const DrawTarget& t, int32_t x, int32_t y, Pt1Key key,
                        int channel_mode, PixelRect* drawn);

// Version 2's bit code for one channel difference, -13 to +12.
struct Pt1DeltaCode {
  uint16_t bits = 0;  // in the order read, first bit in bit 0
  uint8_t length = 0;
  int8_t delta = 0;
};
constexpr Pt1DeltaCode MakePt1DeltaCode(const char* code, int8_t delta) {
  Pt1DeltaCode c;
  for (; code[c.length]; ++c.length) c.bits |= static_cast<uint16_t>((code[c.length] - '0') << c.length);
  c.delta = delta;
  return c;
}
inline constexpr int kPt1DeltaMaxLength = 15;
inline constexpr Pt1DeltaCode kPt1DeltaCodes[26] = {
    MakePt1DeltaCode("1", 0),
    MakePt1DeltaCode("010", 1),
    MakePt1DeltaCode("001", -1),
    MakePt1DeltaCode("0110", 2),
    MakePt1DeltaCode("0111", -2),
    MakePt1DeltaCode("0001", -3),
    MakePt1DeltaCode("0000111", 3),
    MakePt1DeltaCode("0000110", -4),
    MakePt1DeltaCode("0000101", 4),
    MakePt1DeltaCode("0000100", -5),
    MakePt1DeltaCode("0000011", 5),
    MakePt1DeltaCode("0000010", -6),
    MakePt1DeltaCode("0000001", 6),
    MakePt1DeltaCode("000000011", -7),
    MakePt1DeltaCode("000000010", 7),
    MakePt1DeltaCode("000000001", -8),
    MakePt1DeltaCode("00000000011", 8),
    MakePt1DeltaCode("00000000010", -9),
    MakePt1DeltaCode("00000000001", 9),
    MakePt1DeltaCode("0000000000011", -10),
    MakePt1DeltaCode("0000000000010", 10),
    MakePt1DeltaCode("0000000000001", -11),
    MakePt1DeltaCode("000000000000011", 11),
    MakePt1DeltaCode("000000000000010", -12),
    MakePt1DeltaCode("000000000000001", 12),
    MakePt1DeltaCode("000000000000000", -13),
};
