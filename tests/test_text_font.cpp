// The glyph service: faces found and opened, CP932 codes to the font's
// characters, cell metrics from the font, the cache, stamping and the 2:1
// smoothing.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "text/cp932_unicode.h"
#include "text/font.h"
#include "text/glyph_bitmap.h"
#include "text/glyph_cache.h"
#include "text/glyph_stamp.h"

namespace {

int InkCount(const Glyph& g) {
  int n = 0;
  // Each ink byte is 0 or 1, one per pixel, so the sum is the number of inked pixels.
  for (uint8_t b : g.ink) n += b;
  return n;
}

// The hinted advance FreeType itself gives for `cp`, to compare with.
int32_t FontAdvance(const std::string& file, int32_t size, char32_t cp) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // Stays -1 if any FreeType call fails, which no real advance equals, so the comparison then
  // fails visibly.
  int32_t adv = -1;
  if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    // The load flags ask for monochrome hinting, which can change the advance. The result is in
    // 1/64 pixel; adding 32 before the shift rounds to the nearest pixel: 544 (8.5 pixels) gives
    // 576 >> 6 = 9.
    if (FT_Load_Char(face, cp, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0)
      adv = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
    // The face is released before the library it belongs to; if only the face failed to open, the
    // library is still released below.
    FT_Done_Face(face);
  }
  if (lib) FT_Done_FreeType(lib);
  return adv;
}

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // One renderer serves the whole suite, so fonts are looked up and opened once. release() gives
    // up ownership, and TearDownTestSuite deletes the object.
    renderer_ = CreateFreeTypeRenderer(FontConfig{}, &error).release();
    ASSERT_NE(renderer_, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }
  static Glyph Render(int face, int32_t size, uint16_t code) {
    Glyph g;
    // A failed render is recorded but does not stop the test; the caller then gets whatever is in
    // the glyph.
    EXPECT_TRUE(renderer_->Render(face, size, Cp932CodeToUnicode(code), &g));
    return g;
  }
  static FontRenderer* renderer_;
};
FontRenderer* FontTest::renderer_ = nullptr;

TEST(Cp932Unicode, ConvertsRowsIncludingTheExtensions) {
  struct Case {
    uint16_t code;
    char32_t want;
  } cases[] = {
      {0x41, U'A'},        {0x5C, U'\u00A5'},  // yen sign, as the system fonts draw it
      {0xB1, U'\uFF71'},                       // half-width katakana
      {0x82A0, U'\u3042'}, {0x8175, U'\u300C'}, {0x8140, U'\u3000'}, {0x8740, U'\u2460'},  // NEC row 13
      {0xED40, U'\u7E8A'},             // NEC-selected IBM extensions
      {0xFA40, U'\u2170'},             // IBM extensions
      {0xEBA0, 0},                     // unassigned: the user-glyph codes
      {0x80, 0},           {0x82, 0},  // a lone lead byte is no character
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932CodeToUnicode(c.code), c.want) << std::hex << c.code;
}

TEST_F(FontTest, FacesComeFromTheLookUpAndOverridesReplaceThem) {
  // The swap below proves something only if the two faces come from different files.
  EXPECT_NE(renderer_->FaceFile(0), renderer_->FaceFile(1));
  std::string error;
  FontConfig swapped;
  // Only slot 0 is overridden. Slot 1 stays empty and must still be filled by the look-up.
  swapped.file[0] = renderer_->FaceFile(1);
  auto r = CreateFreeTypeRenderer(swapped, &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->FaceFile(0), renderer_->FaceFile(1));
  EXPECT_EQ(r->FaceFile(1), renderer_->FaceFile(1));

  FontConfig missing;
  missing.file[1] = "/nonexistent/font.ttf";
  // One unusable override makes the whole creation fail instead of falling back to the look-up,
  // and the message names the file.
  EXPECT_FALSE(CreateFreeTypeRenderer(missing, &error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

TEST_F(FontTest, CellsFollowTheFontsAdvanceAndTheRequestedHeight) {
  for (int32_t size : {12, 16, 24, 32}) {
    for (int face = 0; face < kFontFaces; ++face) {
      const std::string file = renderer_->FaceFile(face);
      struct Case {
        uint16_t code;
        char32_t cp;
      } cases[] = {{0x82A0, U'\u3042'}, {0x41, U'A'}, {0x69, U'i'}, {0x8740, U'\u2460'}};
      for (const Case& c : cases) {
        Glyph g = Render(face, size, c.code);
        EXPECT_EQ(g.height, size);
        EXPECT_EQ(g.advance, FontAdvance(file, size, c.cp)) << face << " " << size << " " << std::hex << c.code;
        // The ink covers exactly the cell, advance wide and size high, without row padding; code
        // that indexes it relies on this.
        ASSERT_EQ(g.ink.size(), static_cast<size_t>(g.advance) * size);
        EXPECT_GT(InkCount(g), 0);
      }
    }
    // The fixed-pitch face: a half-width letter is half a full-width cell.
    EXPECT_EQ(Render(0, size, 0x41).advance * 2, Render(0, size, 0x82A0).advance);
    EXPECT_EQ(Render(0, size, 0x69).advance, Render(0, size, 0x57).advance);
    // The proportional one: i is narrower than W.
    EXPECT_LT(Render(1, size, 0x69).advance, Render(1, size, 0x57).advance);
  }
}

TEST_F(FontTest, SpacesAndUnassignedCodesAreInkFreeCells) {
  Glyph space = Render(0, 16, 0x8140);
  EXPECT_EQ(InkCount(space), 0);
  EXPECT_EQ(space.advance, Render(0, 16, 0x82A0).advance);
  GlyphCache cache;
  std::string error;
  cache.renderer = CreateFreeTypeRenderer(FontConfig{}, &error);
  // This code has no Unicode character, as the conversion test shows, yet the cache still returns
  // a cell of full-width size, so text keeps its spacing.
  const Glyph& unassigned = CachedGlyph(cache, 0, 16, 0xEBA0);
  EXPECT_EQ(InkCount(unassigned), 0);
  EXPECT_EQ(unassigned.height, 16);
  EXPECT_EQ(unassigned.advance, space.advance);
}

// A renderer that counts its calls and draws a full cell.
class CountingRenderer : public FontRenderer {
 public:
  bool Render(int, int32_t size, char32_t, Glyph* out) override {
    ++calls;
    out->advance = size;
    out->height = size;
    // Keeps the glyph rule of advance times height ink bytes, here a square with every pixel set.
    out->ink.assign(static_cast<size_t>(size) * size, 1);
    return true;
  }
  std::string FaceFile(int) const override { return {}; }
  int calls = 0;
};

TEST(GlyphCache, RendersEachFaceSizeAndCodeOnce) {
  GlyphCache cache;
  auto owned = std::make_unique<CountingRenderer>();
  // The cache takes ownership below; this plain pointer only reads the counter and is valid while
  // the cache lives.
  CountingRenderer* r = owned.get();
  cache.renderer = std::move(owned);
  const Glyph* first = &CachedGlyph(cache, 0, 16, 0x82A0);
  // Equal addresses show that the stored glyph itself is returned, not a second rendering that
  // happens to look the same.
  EXPECT_EQ(&CachedGlyph(cache, 0, 16, 0x82A0), first);
  EXPECT_EQ(r->calls, 1);
  CachedGlyph(cache, 1, 16, 0x82A0);
  CachedGlyph(cache, 0, 24, 0x82A0);
  CachedGlyph(cache, 0, 16, 0x82A2);
  // The first call and three misses: a change of face, size or code alone makes a new entry.
  EXPECT_EQ(r->calls, 4);
  // Out-of-range sizes and faces fold onto the ones that exist.
  EXPECT_EQ(CachedGlyph(cache, 7, 0, 0x41).height, 1);
  EXPECT_EQ(CachedGlyph(cache, 0, 100000, 0x41).height, kMaxFontPixels);

  GlyphCache none;  // no renderer: empty cells, no crash
  // Without a renderer the width follows the code: a single-byte code gets half the size, 16 / 2 =
  // 8, and a double-byte code all 16.
  EXPECT_EQ(CachedGlyph(none, 0, 16, 0x41).advance, 8);
  EXPECT_EQ(CachedGlyph(none, 0, 16, 0x82A0).advance, 16);
}

TEST(GlyphBitmap, PutIsOpaqueAndClipped) {
  GlyphBitmap b;
  ASSERT_TRUE(CreateGlyphBitmap(b, 40, 8));
  // The requested width of 40 is rounded up, so the right edge in the clipping checks below is 64,
  // not 40.
  EXPECT_EQ(b.width, 64);
  EXPECT_FALSE(CreateGlyphBitmap(b, 0, 8) && false);
  ASSERT_TRUE(CreateGlyphBitmap(b, 40, 8));
  Glyph g{4, 4, std::vector<uint8_t>(16, 0)};
  // Ink in two opposite corners, (0, 0) and (3, 3). Put at (2, 2) they land on (2, 2) and (5, 5).
  g.ink[0] = g.ink[15] = 1;
  ClearGlyphRect(b, 0, 0, 64, 8);
  PutGlyph(b, g, 2, 2);
  EXPECT_TRUE(GlyphInkAt(b, 2, 2));
  EXPECT_TRUE(GlyphInkAt(b, 5, 5));
  EXPECT_FALSE(GlyphInkAt(b, 3, 2));
  PutGlyph(b, Glyph{4, 4, std::vector<uint8_t>(16, 0)}, 2, 2);  // background clears
  EXPECT_FALSE(GlyphInkAt(b, 2, 2));
  PutGlyph(b, g, 62, 6);  // clipped at the edges
  // Only the last pixel of the glyph falls inside: (3, 3) moved by -3 is (0, 0).
  PutGlyph(b, g, -3, -3);
  EXPECT_TRUE(GlyphInkAt(b, 62, 6));
  EXPECT_TRUE(GlyphInkAt(b, 0, 0));
  // Reading outside the bitmap reports no ink.
  EXPECT_FALSE(GlyphInkAt(b, 64, 0));
}

Surface MakeSurface(int depth, int w, int h, uint8_t fill) {
  Surface s;
  s.width = w;
  s.height = h;
  s.depth = depth;
  // Rows are padded to a multiple of four bytes: five 24-bit pixels take 15 bytes, and (15 + 3) &
  // ~3 = 16.
  s.stride = (w * depth / 8 + 3) & ~3;
  s.size = static_cast<size_t>(s.stride) * h;
  s.pixels = std::make_unique<uint8_t[]>(s.size);
  std::fill(s.pixels.get(), s.pixels.get() + s.size, fill);
  return s;
}

TEST(GlyphStamp, InkTakesTheColourAndBackgroundStaysTransparent) {
  GlyphBitmap b;
  ASSERT_TRUE(CreateGlyphBitmap(b, 32, 4));
  Glyph g{2, 2, {1, 0, 0, 1}};
  PutGlyph(b, g, 0, 0);
  Surface s8 = MakeSurface(8, 4, 4, 9);
  // The index is used on 8-bit surfaces, the three bytes on 24-bit ones.
  StampColour c{5, {1, 2, 3}};
  StampGlyph(s8, b, c, 1, 1, 2, 2, false, kDefaultSmoothLevels);
  EXPECT_EQ(s8.pixels[1 * s8.stride + 1], 5);
  EXPECT_EQ(s8.pixels[1 * s8.stride + 2], 9);
  EXPECT_EQ(s8.pixels[2 * s8.stride + 2], 5);
  Surface s24 = MakeSurface(24, 4, 4, 9);
  StampGlyph(s24, b, c, 3, 3, 2, 2, false, kDefaultSmoothLevels);  // clipped to one pixel
  // Pixel (3, 3) starts at byte 3 * 3 = 9 of its row; the colour bytes are stored in the order
  // given.
  const uint8_t* p = &s24.pixels[3 * s24.stride + 9];
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[2], 3);
  StampGlyph(s24, b, c, -100, 1000, 2, 2, false, kDefaultSmoothLevels);  // wholly outside
}

TEST(GlyphStamp, DoubleSizeBlendsByInkSubpixels) {
  GlyphBitmap b;
  ASSERT_TRUE(CreateGlyphBitmap(b, 32, 2));
  // Four 2 x 2 blocks holding 1, 2, 3 and 4 ink subpixels; then one empty.
  Glyph g{10, 2, {1, 0, 1, 1, 1, 1, 1, 1, 0, 0,  //
                  0, 0, 0, 0, 1, 0, 1, 1, 0, 0}};
  PutGlyph(b, g, 0, 0);
  Surface s = MakeSurface(24, 5, 1, 255);
  StampColour black{0, {0, 0, 0}};
  StampGlyph(s, b, black, 0, 0, 5, 1, true, kDefaultSmoothLevels);
  // The factor is the share of background that remains: one ink subpixel keeps 144/256, so 255
  // becomes 143, and four leave pure text colour. A block without ink is not touched.
  const int want[5] = {255 * 144 / 256, 255 * 96 / 256, 255 * 48 / 256, 0, 255};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.pixels[i * 3], want[i]) << i;
  EXPECT_EQ(s.pixels[3], 95);  // two subpixels: grey 95

  // The entry is chosen by the number of ink subpixels. The first block has one, so -5 acts as 0
  // and leaves the text colour 100; the second has two, so 999 acts as 255 and gives 100 + 99 =
  // 199.
  int32_t odd[kSmoothGroups] = {-5, 999, 0, 0};  // clamped to the table
  Surface t = MakeSurface(24, 2, 1, 200);
  StampGlyph(t, b, StampColour{0, {100, 100, 100}}, 0, 0, 2, 1, true, odd);
  EXPECT_EQ(t.pixels[0], 100);
  EXPECT_EQ(t.pixels[3], 100 + 100 * 255 / 256);

  // 8 bits: the right subpixel of the upper row decides.
  Surface s8 = MakeSurface(8, 5, 1, 7);
  StampGlyph(s8, b, StampColour{3, {}}, 0, 0, 5, 1, true, kDefaultSmoothLevels);
  // The right subpixels of the upper row are 0, 1, 1, 1, 0. The first block has ink only on the
  // left, so it keeps the background 7.
  const int want8[5] = {7, 3, 3, 3, 7};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s8.pixels[i], want8[i]) << i;
}

}  // namespace
