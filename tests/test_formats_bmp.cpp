// BMP reading: files written by an outside encoder, clipping on every side,
// colour keys, and the header checks that stand between a damaged file and
// a read past its end.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "formats/bmp.h"
#include "picture_encode.h"
#include "picture_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the whole file as bytes. A file that cannot be opened gives an empty vector and no error
// here, so a missing fixture shows up only in the checks of the calling test.
Bytes Fixture(const std::string& name) {
  std::ifstream f(std::string(QELBO_SOURCE_DIR) + "/tests/data/pictures/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Overwrites four bytes, lowest first; at + 4 must not exceed the size of b. Header fields of 16
// bits are changed in pairs by one call: 2 | 8 << 16 at offset 26 sets planes to 2 and the depth
// to 8.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// im*.bmp were written by ImageMagick as BMP3; im*.rgb is how ImageMagick
// itself reads them (red, green, blue, top row first).
TEST(FormatsBmp, OutsideEncoderAtEveryDepth) {
  // The pictures are 13 x 7, a width that leaves padding at each depth: rows use 2, 7, 13 and 39
  // bytes and are stored as 4, 8, 16 and 40. At 1 and 4 bits the last used byte is also only
  // partly filled.
  for (int bits : {1, 4, 8, 24}) {
    std::string n = "im" + std::to_string(bits);
    Bytes file = Fixture(n + ".bmp");
    Bytes rgb = Fixture(n + ".rgb");
    // Checked before rgb is indexed below; an absent fixture would have size 0.
    ASSERT_EQ(rgb.size(), 13u * 7 * 3) << n;
    Dib d;
    ASSERT_EQ(ReadBmpFile(file, DibUse::kTrueColour, &d), DibCheck::kOk) << n;
    EXPECT_EQ(d.bits, bits);
    GuardedTarget g(13, 7, 24);
    // A key of -1 draws without transparency.
    PixelRect r = DrawDib(d, g.Target(), 0, 0, -1);
    EXPECT_EQ(r.w, 13);
    EXPECT_EQ(r.h, 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 13; ++x) {
        const uint8_t* e = &rgb[(y * 13 + x) * 3];
        ASSERT_EQ(g.At(x, y), uint32_t(e[0] << 16 | e[1] << 8 | e[2])) << n << " at " << x << "," << y;
      }
    EXPECT_TRUE(g.GuardsIntact()) << n;
  }
}

// The target is smaller than the picture, 10 x 6 against 13 x 7, so each position cuts something
// off; x -20 and y 9 leave nothing visible. At x -3 the first visible column is 3, which in the
// 4-bit file is the low half of a byte, so clipping on the left must also work inside a byte.
TEST(FormatsBmp, ClipsOnEverySide) {
  struct Case {
    int32_t x, y;
  } cases[] = {{-3, 0}, {0, -2}, {5, 0}, {0, 4}, {-4, -3}, {6, 3}, {-20, 0}, {0, 9}, {2, 1}};
  for (const char* name : {"im24", "im4"}) {
    Bytes rgb = Fixture(std::string(name) + ".rgb");
    Bytes file = Fixture(std::string(name) + ".bmp");
    Dib d;
    ASSERT_EQ(ReadBmpFile(file, DibUse::kTrueColour, &d), DibCheck::kOk);
    for (const Case& c : cases) {
      GuardedTarget g(10, 6, 24, 0x11);
      PixelRect r = DrawDib(d, g.Target(), c.x, c.y, -1);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
          // Target position to picture position: with c.x = 5, target column 7 shows picture
          // column 2. Outside the picture the fill 0x11 must survive in all three bytes.
          int px = x - c.x, py = y - c.y;
          uint32_t want = 0x111111;
          if (px >= 0 && px < 13 && py >= 0 && py < 7) {
            const uint8_t* e = &rgb[(py * 13 + px) * 3];
            want = e[0] << 16 | e[1] << 8 | e[2];
            // The returned rectangle must cover each pixel drawn; it is not required here to be
            // the smallest one.
            EXPECT_TRUE(x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h);
          }
          ASSERT_EQ(g.At(x, y), want) << name << " at " << c.x << "," << c.y;
        }
      EXPECT_TRUE(g.GuardsIntact()) << name << " at " << c.x << "," << c.y;
    }
  }
}

TEST(FormatsBmp, ColourKeys) {
  // 24 bits: the key is 0x00RRGGBB.
  Bytes rgb = Fixture("im24.rgb");
  Bytes file = Fixture("im24.bmp");
  Dib d;
  ASSERT_EQ(ReadBmpFile(file, DibUse::kTrueColour, &d), DibCheck::kOk);
  // The key is the colour of the top left pixel, so at least that pixel must be left out. It has
  // at most 24 bits and cannot turn into the -1 that means no key.
  uint32_t key = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  GuardedTarget g(13, 7, 24, 0x11);
  DrawDib(d, g.Target(), 0, 0, static_cast<int32_t>(key));
  EXPECT_EQ(g.At(0, 0), 0x111111u);
  for (int i = 1; i < 13 * 7; ++i) {
    uint32_t v = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    EXPECT_EQ(g.At(i % 13, i / 13), v == key ? 0x111111u : v);
  }

  // Indexed: the key read as a COLORREF picks the first matching entry.
  Bytes file4 = Fixture("im4.bmp");
  ASSERT_EQ(ReadBmpFile(file4, DibUse::kTrueColour, &d), DibCheck::kOk);
  // In 4-bit rows the left pixel of a pair is the high half of the byte.
  int top_left = d.Row(0)[0] >> 4;
  const uint8_t* e = d.table + 4 * top_left;
  // Table entries are stored blue, green, red, and a COLORREF has red in its lowest byte, so the
  // order is the reverse of the 24-bit key above.
  int32_t colorref = e[2] | e[1] << 8 | e[0] << 16;
  GuardedTarget k(13, 7, 24, 0x11);
  DrawDib(d, k.Target(), 0, 0, colorref);
  GuardedTarget plain(13, 7, 24, 0x11);
  DrawDib(d, plain.Target(), 0, 0, -1);
  int skipped = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) {
      // Column 5 is in byte 2, low half; column 4 is in the same byte, high half. Comparing
      // indices rather than colours finds the pixels that the chosen entry must hide.
      unsigned idx = (d.Row(y)[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      if (idx == static_cast<unsigned>(top_left)) {
        EXPECT_EQ(k.At(x, y), 0x111111u);
        ++skipped;
      } else {
        EXPECT_EQ(k.At(x, y), plain.At(x, y));
      }
    }
  EXPECT_GT(skipped, 0);

  // A key no entry holds: copied without transparency.
  GuardedTarget none(13, 7, 24, 0x11);
  DrawDib(d, none.Target(), 0, 0, 0x00FEFDFC);
  EXPECT_EQ(none.mem, plain.mem);
}

TEST(FormatsBmp, TopDownRowsAndPaddedIndexedRows) {
  Bytes file = Fixture("im24.bmp");
  Bytes flipped = file;
  size_t row = 40, off = 54;  // 13 * 3 padded to 40
  // Stored row y takes what was row 6 - y, so the file now starts with the top row. The negative
  // height set next declares this order, and both files must draw the same picture.
  for (int y = 0; y < 7; ++y) std::memcpy(&flipped[off + y * row], &file[off + (6 - y) * row], row);
  Set32(flipped, 22, static_cast<uint32_t>(-7));
  Dib a, b;
  ASSERT_EQ(ReadBmpFile(file, DibUse::kTrueColour, &a), DibCheck::kOk);
  ASSERT_EQ(ReadBmpFile(flipped, DibUse::kTrueColour, &b), DibCheck::kOk);
  EXPECT_TRUE(b.top_down);
  GuardedTarget ga(13, 7, 24), gb(13, 7, 24);
  DrawDib(a, ga.Target(), 0, 0, -1);
  DrawDib(b, gb.Target(), 0, 0, -1);
  EXPECT_EQ(ga.mem, gb.mem);

  // 30 pixels wide: rows of 32 bytes, 30 written, indices and palette as stored.
  Picture p = TestPicture(30, 5, true, 40);
  Bytes bmp;
  std::string why;
  ASSERT_TRUE(EncodeBmp(p, 8, &bmp, &why)) << why;
  Dib d;
  ASSERT_EQ(ReadBmpFile(bmp, DibUse::kIndexed8, &d), DibCheck::kOk);
  // A reader that stepped by 30 instead of 32 would shift each further row by two more pixels.
  EXPECT_EQ(d.row_bytes, 32u);
  GuardedTarget g(30, 5, 8);
  DrawDibIndices(d, g.Target());
  EXPECT_TRUE(g.GuardsIntact());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(g.At(x, y), p.index[y * 30 + x]);
  PicturePalette pal;
  DibPalette(d, &pal);
  // The count is the 40 colours of the picture, not the 256 that 8 bits could address.
  ASSERT_EQ(pal.count, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(pal.rgb[i], p.palette[i]);
}

// Each case damages one field of a good file or cuts its length. The 24-bit file has 54 + 7 * 40 =
// 334 bytes, so 333 lacks one byte of the last row, and a height of 8 asks for 374. Offsets: 10
// start of the rows, 14 header size, 18 width, 22 height, 26 planes, 28 depth, 30 compression, 46
// number of colours.
TEST(FormatsBmp, HeaderChecks) {
  const Bytes good24 = Fixture("im24.bmp");
  const Bytes good8 = Fixture("im8.bmp");
  struct Case {
    const char* name;
    bool eight;
    DibUse use;
    size_t at;  // 0: cut the file to `value` bytes instead
    uint32_t value;
    DibCheck want;
  } cases[] = {
      {"header size 12", false, DibUse::kTrueColour, 14, 12, DibCheck::kDamaged},
      {"header larger than the file", false, DibUse::kTrueColour, 14, 4000, DibCheck::kDamaged},
      {"width 0", false, DibUse::kTrueColour, 18, 0, DibCheck::kDamaged},
      {"width negative", false, DibUse::kTrueColour, 18, 0xFFFFFFF0u, DibCheck::kDamaged},
      {"width 16385", false, DibUse::kTrueColour, 18, 16385, DibCheck::kDamaged},
      {"height 0", false, DibUse::kTrueColour, 22, 0, DibCheck::kDamaged},
      {"height -16385", false, DibUse::kTrueColour, 22, static_cast<uint32_t>(-16385), DibCheck::kDamaged},
      {"rows past the end", false, DibUse::kTrueColour, 22, 8, DibCheck::kDamaged},
      {"huge rows times stride", false, DibUse::kTrueColour, 18, 16384, DibCheck::kDamaged},
      {"offset past the end", false, DibUse::kTrueColour, 10, 100000, DibCheck::kDamaged},
      {"offset inside the header", false, DibUse::kTrueColour, 10, 20, DibCheck::kDamaged},
      {"one byte short", false, DibUse::kTrueColour, 0, 333, DibCheck::kDamaged},
      {"cut inside the header", false, DibUse::kTrueColour, 0, 30, DibCheck::kDamaged},
      {"16 bits", false, DibUse::kTrueColour, 28, 16, DibCheck::kBadDepth},
      {"compressed", false, DibUse::kTrueColour, 30, 1, DibCheck::kCompressed},
      {"colour count past the table", true, DibUse::kTrueColour, 46, 257, DibCheck::kDamaged},
      {"8-bit loader: two planes", true, DibUse::kIndexed8, 26, 2 | 8 << 16, DibCheck::kBadPlanes},
      {"8-bit loader: 24 bits", false, DibUse::kIndexed8, 0, 334, DibCheck::kBadDepth},
      {"8-bit loader: compressed", true, DibUse::kIndexed8, 30, 1, DibCheck::kCompressed},
      {"8-bit loader: good", true, DibUse::kIndexed8, 0, 1288, DibCheck::kOk},
  };
  for (const Case& c : cases) {
    // A fresh copy, so that one case's damage does not reach the next.
    Bytes f = c.eight ? good8 : good24;
    if (c.at == 0) {
      f.resize(c.value);
    } else {
      Set32(f, c.at, c.value);
    }
    Dib d;
    EXPECT_EQ(ReadBmpFile(f, c.use, &d), c.want) << c.name;
    if (c.want != DibCheck::kOk) {
      // A refused file must leave no row pointer behind that a caller could draw from.
      EXPECT_EQ(d.rows, nullptr) << c.name;
    }
  }
}

}  // namespace
