// Grph256 and Grph16: round trips through the encoders, the code rules
// checked on hand-made streams, palette sections, offsets and transparency,
// clipping and streams that end early.
#include <gtest/gtest.h>

#include "bit_writer.h"
#include "formats/grph.h"
#include "picture_encode.h"
#include "picture_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Picture& p, bool g256, EncodeOptions o = {}) {
  Bytes out;
  std::string why;
  EXPECT_TRUE(g256 ? EncodeGrph256(p, o, &out, &why) : EncodeGrph16(p, o, &out, &why)) << why;
  return out;
}

GrphHeader Read(const Bytes& f, bool g256) {
  GrphHeader h;
  EXPECT_TRUE(g256 ? ReadGrph256Header(f, &h) : ReadGrph16Header(f, &h));
  return h;
}

GrphStatus Draw(const Bytes& f, bool g256, GuardedTarget& g, int32_t x, int32_t y, int32_t tr = -1,
                uint8_t offset = 0) {
  GrphHeader h = Read(f, g256);
  PixelRect r;
  return g256 ? DrawGrph256(f, h, g.Target(), x, y, tr, offset, &r)
              : DrawGrph16(f, h, g.Target(), x, y, tr, offset, &r);
}

void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

Bytes Grph256Header(uint32_t w, uint32_t h) {
  Bytes b{0};
  for (uint32_t v : {0xffffu, 0u, 0u, 0u, w, h}) Put16(b, v);
  b.resize(kGrph256HeaderSize, 0);
  return b;
}

Bytes Grph16Header(uint32_t w_units, uint32_t h, uint8_t flags = kGrph16NoPalette, int32_t x_units = 0) {
  Bytes b{flags, 0xff};
  for (uint32_t v : {static_cast<uint32_t>(x_units), 0u, 0u, w_units, h}) Put16(b, v);
  return b;
}

TEST(FormatsGrph, RoundTripsAndClipsBothFormats) {
  struct Pos {
    int x, y;
  } positions[] = {{0, 0}, {-6, 0}, {0, -5}, {10, 0}, {0, 7}, {-9, -2}, {30, 0}, {0, -13}};
  for (bool g256 : {true, false}) {
    Picture p = TestPicture(24, 13, true, g256 ? 256 : 16);
    Bytes f = Encode(p, g256);
    for (const Pos& at : positions) {
      GuardedTarget g(20, 12, 8, 0xEE);
      ASSERT_EQ(Draw(f, g256, g, at.x, at.y), GrphStatus::kOk);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
          int px = x - at.x, py = y - at.y;
          bool in = px >= 0 && px < 24 && py >= 0 && py < 13;
          ASSERT_EQ(g.At(x, y), in ? p.index[py * 24 + px] : 0xEEu)
              << (g256 ? "Grph256" : "Grph16") << " at " << at.x << "," << at.y;
        }
      EXPECT_TRUE(g.GuardsIntact());
    }
  }
}

TEST(FormatsGrph, OffsetAndTransparency) {
  for (bool g256 : {true, false}) {
    Picture p = TestPicture(16, 4, true, g256 ? 256 : 16, 9);
    p.index[0] = 5;
    p.index[1] = 3;
    if (g256) p.index[2] = 250;
    Bytes f = Encode(p, g256);
    GrphHeader h = Read(f, g256);
    int32_t tr = g256 ? Grph256Transparent(3, h, 16) : Grph16Transparent(3, h);
    GuardedTarget g(16, 4, 8, 0xEE);
    ASSERT_EQ(Draw(f, g256, g, 0, 0, tr, 16), GrphStatus::kOk);
    EXPECT_EQ(g.At(0, 0), 21u);
    EXPECT_EQ(g.At(1, 0), 0xEEu);  // transparent 3, whatever the offset
    if (g256) {
      EXPECT_EQ(g.At(2, 0), 10u);
    }  // 250 + 16 wraps
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(g.At(i % 16, i / 16), p.index[i] == 3 ? 0xEEu : uint8_t(p.index[i] + 16)) << g256 << " " << i;
  }
  GrphHeader h;
  h.key = 7;
  struct Case {
    bool g256;
    int32_t operand;
    uint8_t offset;
    int32_t want;
  } cases[] = {{true, -1, 16, 23},    {true, -2, 16, -1},   {true, 0x10005, 0, 5}, {true, 250, 16, 10},
               {true, 0xffff, 0, -1}, {true, 0x123, 0, -1}, {false, -1, 0, 7},     {false, -2, 0, -1},
               {false, 0x105, 0, 5},  {false, 0xff, 0, -1}};
  for (const Case& c : cases) {
    int32_t got = c.g256 ? Grph256Transparent(c.operand, h, c.offset) : Grph16Transparent(c.operand, h);
    EXPECT_EQ(got, c.want) << c.g256 << " " << c.operand;
  }
  GrphHeader none;
  EXPECT_EQ(Grph256Transparent(-1, none, 4), -1);
}

void PutCode(BitWriter& w, int code) {
  // PositionCode fields are read least significant bit first.
  if (code < 2) return w.Field(static_cast<uint32_t>(code), 2);
  if (code < 4) return w.Field(2, 2), w.Bit(static_cast<unsigned>(code - 2));
  w.Field(3, 2);
  if (code < 7) return w.Field(static_cast<uint32_t>(code - 4), 2);
  w.Field(3, 2);
  if (code < 10) return w.Field(static_cast<uint32_t>(code - 7), 2);
  w.Field(3, 2);
  w.Bit(static_cast<unsigned>(code - 10));
}

TEST(FormatsGrph, PositionCodesAndLengths) {
  // Grph256, rows of 16: a literal pair; code 0 equals the previous code
  // (0 at the start) and means literals; code 1 copies from two pixels
  // left, 00111 pairs of it (7); code 1 again means literals; code 2 copies
  // from the row above, 00101 pairs (6).
  Bytes f = Grph256Header(16, 2);
  BitWriter w;
  w.Field(1, 8), w.Field(2, 8);  // a b
  PutCode(w, 0);
  w.Field(3, 8), w.Field(4, 8);  // c d
  w.Bit(0);                      // end of the literals
  PutCode(w, 1);
  w.Code("00111");
  PutCode(w, 1);
  w.Field(5, 8), w.Field(6, 8);  // e f
  w.Bit(0);
  PutCode(w, 2);
  w.Code("00101");  // 4 + 2: the two bits are read least significant first
  f.insert(f.end(), w.bytes.begin(), w.bytes.end());
  GuardedTarget g(16, 2, 8, 0xEE);
  ASSERT_EQ(Draw(f, true, g, 0, 0), GrphStatus::kOk);
  uint8_t row0[16] = {1, 2, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4};
  uint8_t row1[16] = {3, 4, 5, 6, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4, 3, 4};
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(g.At(x, 0), row0[x]) << x;
    EXPECT_EQ(g.At(x, 1), row1[x]) << x;
  }

  // Every code's copy position: 40 literal pixels 0..39 in rows of 8,
  // the end of the literals (after which every code is a copy), then two
  // pairs from the code's position. The stream then ends.
  for (int code = 0; code < 12; ++code) {
    Bytes c = Grph256Header(8, 6);
    BitWriter b;
    b.Field(0, 8), b.Field(1, 8);
    PutCode(b, 0);
    for (int i = 2; i < 40; i += 2) {
      if (i > 2) b.Bit(1);
      b.Field(static_cast<uint32_t>(i), 8), b.Field(static_cast<uint32_t>(i + 1), 8);
    }
    b.Bit(0);
    PutCode(b, code);
    b.Code("010");
    c.insert(c.end(), b.bytes.begin(), b.bytes.end());
    GuardedTarget t(8, 6, 8, 0xEE);
    Draw(c, true, t, 0, 0);
    int dist = kGrphCopies[code].dx + kGrphCopies[code].dy * 8;
    // The source moves along with the output, so a near copy repeats itself.
    uint32_t want[44];
    for (int i = 0; i < 44; ++i) want[i] = i < 40 ? uint32_t(i) : want[i - dist];
    for (int i = 40; i < 44; ++i) EXPECT_EQ(t.At(i % 8, i / 8), want[i]) << "code " << code;
    EXPECT_EQ(t.At(4, 5), 0xEEu);
  }
}

TEST(FormatsGrph, Grph16ColourListsMoveToFront) {
  // 0 (4 bits); 13 = index 3 of list 0; then list 0 reads 13, 0, 15, 14, 12.
  Bytes f = Grph16Header(1, 1);
  BitWriter w;
  w.Field(0, 4);
  w.Code("101");  // index 3 of list 0: 13
  PutCode(w, 0);  // literals
  w.Code("101");  // index 3 of list 13 (3, 2, 1, 0): 0
  w.Code("01");   // index 1 of list 0, now 13, 0, ...: 0
  w.Bit(1);
  w.Code("101");  // index 3 of list 0, now 0, 13, 15, 14: 14
  w.Code("00");   // index 0 of list 14: 2
  w.Bit(1);
  w.Code("00");  // list 2: 14
  w.Code("00");  // list 14, 2 in front: 2
  f.insert(f.end(), w.bytes.begin(), w.bytes.end());
  GuardedTarget g(8, 1, 8, 0xEE);
  ASSERT_EQ(Draw(f, false, g, 0, 0), GrphStatus::kOk);
  uint8_t want[8] = {0, 13, 0, 0, 14, 2, 14, 2};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(g.At(x, 0), want[x]) << x;
}

TEST(FormatsGrph, HeadersPalettesAndPositions) {
  // Grph16 stored x counts 8 pixels: 3 units at placement -1 is pixel 24.
  Bytes f = Grph16Header(2, 1, kGrph16NoPalette, 3);
  GrphHeader h = Read(f, false);
  int32_t x = 100, y = 0;
  PlaceGrph(-1, h, &x, &y);
  EXPECT_EQ(x, 24);
  EXPECT_EQ(h.width, 16u);
  x = 100;
  PlaceGrph(1, h, &x, &y);
  EXPECT_EQ(x, 124);
  x = 100;
  PlaceGrph(0, h, &x, &y);
  EXPECT_EQ(x, 100);

  // Palette sections: bytes, nibbles, with a mask.
  Bytes bytes = Grph16Header(1, 1, 0);
  for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), {uint8_t(i), uint8_t(15 - i), uint8_t(i / 2)});
  h = Read(bytes, false);
  EXPECT_EQ(h.data, 12u + 48);
  EXPECT_EQ(h.palette.rgb[1], uint32_t(14 * 17 << 16 | 1 * 17 << 8 | 0));
  EXPECT_TRUE(h.palette.defined[15]);
  Bytes nib = Grph16Header(1, 1, kGrph16Nibbles | kGrph16Mask);
  Put16(nib, 0x0005);
  for (int i = 0; i < 24; ++i) nib.push_back(static_cast<uint8_t>(i == 0 ? 0x21 : i == 1 ? 0x03 : 0));
  h = Read(nib, false);
  EXPECT_EQ(h.data, 12u + 2 + 24);
  // Entry 0: green 1, red 2, blue 3.
  EXPECT_EQ(h.palette.rgb[0], uint32_t(2 * 17 << 16 | 1 * 17 << 8 | 3 * 17));
  EXPECT_TRUE(h.palette.defined[0]);
  EXPECT_FALSE(h.palette.defined[1]);
  EXPECT_TRUE(h.palette.defined[2]);
  Bytes cut(nib.begin(), nib.begin() + 20);
  EXPECT_FALSE(ReadGrph16Header(cut, &h));

  Bytes g = Grph256Header(2, 1);
  g[13 + 4 * 7] = 1;  // entry 7 defined: green 0x11, red 0x22, blue 0x33
  g[13 + 4 * 7 + 1] = 0x11;
  g[13 + 4 * 7 + 2] = 0x22;
  g[13 + 4 * 7 + 3] = 0x33;
  h = Read(g, true);
  EXPECT_TRUE(h.palette.defined[7]);
  EXPECT_FALSE(h.palette.defined[6]);
  EXPECT_EQ(h.palette.rgb[7], 0x221133u);
  Bytes short256(g.begin(), g.begin() + 1036);
  EXPECT_FALSE(ReadGrph256Header(short256, &h));
}

TEST(FormatsGrph, StreamsThatEndEarlyStopThere) {
  for (bool g256 : {true, false}) {
    Picture p = TestPicture(16, 6, true, g256 ? 256 : 16, 3);
    Bytes whole = Encode(p, g256);
    size_t head = Read(whole, g256).data;
    for (size_t cut : {head, head + 1, head + (whole.size() - head) / 2, whole.size() - 1}) {
      Bytes f(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
      GuardedTarget g(16, 6, 8, 0xEE);
      EXPECT_EQ(Draw(f, g256, g, 0, 0), GrphStatus::kTruncated) << g256 << " cut " << cut;
      EXPECT_TRUE(g.GuardsIntact());
      bool rest = false;
      for (int i = 0; i < 96; ++i) {
        uint32_t v = g.At(i % 16, i / 16);
        if (!rest && v != p.index[i]) rest = true;
        if (rest) {
          ASSERT_EQ(v, 0xEEu) << g256 << " cut " << cut << " pixel " << i;
        }
      }
    }
  }
}

}  // namespace
