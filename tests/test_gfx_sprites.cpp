// Chips and sprites: the banks' directory, captures and draws against the
// blit family's copies of the same pixels, the run-length code.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/sprite_bank.h"
#include "graphics/sprite_codec.h"
#include "graphics/sprites.h"
#include "script_harness.h"
#include "test_gfx_fixture.h"

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A missing entry
// therefore fails the test, but the caller still goes on with the returned value.
BankEntry Entry(const SpriteBank& b, int n) {
  BankEntry v;
  EXPECT_TRUE(BankGetEntry(b, n, &v)) << n;
  return v;
}

// Runs a script against the same graphics set-up calls, in the same order, as GfxEngine. Loading
// comes first, and a script that fails to load leaves the graphics untouched.
struct GfxScript : ScriptRun {
  bool Start(std::string_view source) {
    if (!Load(source)) return false;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    return CreateMainSurface(e, 64, 48) == 1;
  }
};

// Copies the whole allocation, row padding included, so a comparison also catches bytes written
// outside the visible width. Being a copy, it stays valid as a "before" picture while later draws
// change the surface.
std::vector<uint8_t> Pixels(GfxEngine& g, int n) {
  Surface& s = g.S(n);
  return {s.pixels.get(), s.pixels.get() + s.size};
}

TEST(Sprites, ChipNumberBeyondTheDirectoryMakesTheEntriesBefore) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 32, 32, 8));
  ASSERT_EQ(ChipAlloc(g.e, 1000), 1);
  EXPECT_EQ(GetChip(g.e, 1, 3, -1, 0, 0, 10, 10), 1);
  const SpriteBank& b = g.e.graphics.sprites.chips;
  EXPECT_EQ(b.count, 4u);
  // The directory takes 20 bytes an entry and sits in front of the pixels: 4 * 20 + 10 * 10 = 180.
  // Chip 3 therefore starts at offset 80, and entries 0 to 2 exist with width 0.
  EXPECT_EQ(b.used, 180u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Entry(b, n).width, 0);
  EXPECT_EQ(Entry(b, 3).offset, 80u);
  // 180 + 20 + 820 does not stay under 1000: the bank is left as it was.
  EXPECT_EQ(GetChip(g.e, 1, 4, -1, 0, 0, 41, 20), 0);
  EXPECT_EQ(b.count, 4u);
  EXPECT_EQ(b.used, 180u);
}

TEST(Sprites, ReplacingAndFreeingKeepTheOtherEntriesIntact) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 32, 32, 8));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 32, 32, 8));
  g.Noise(1, 7);
  ASSERT_EQ(ChipAlloc(g.e, 4096), 1);
  ASSERT_EQ(GetChip(g.e, 1, 0, -1, 0, 0, 4, 4), 1);
  ASSERT_EQ(GetChip(g.e, 1, 1, -1, 4, 0, 5, 5), 1);
  ASSERT_EQ(GetChip(g.e, 1, 2, -1, 8, 8, 6, 3), 1);
  // Draws the two neighbours of chip 1 on a cleared window. Put key -2 makes them opaque, so every
  // byte of both chips shows up in the comparison.
  auto draw_0_and_2 = [&] {
    std::memset(g.S(2).pixels.get(), 0, g.S(2).size);
    PutChip(g.e, 0, 2, 0, 0, -2, 0, 0, -1, -1, 0);
    PutChip(g.e, 2, 2, 10, 10, -2, 0, 0, -1, -1, 0);
    return Pixels(g, 2);
  };
  const std::vector<uint8_t> before = draw_0_and_2();
  const SpriteBank& b = g.e.graphics.sprites.chips;
  ASSERT_EQ(GetChip(g.e, 1, 1, -1, 0, 20, 10, 9), 1);  // grows: chip 2 moves up
  // Three directory entries take 60 bytes, then come 4 * 4, 10 * 9 and 6 * 3 bytes of pixels. Chip
  // data is not padded: 90 and 18 are not multiples of four.
  EXPECT_EQ(b.used, 60u + 16 + 90 + 18);
  EXPECT_EQ(Entry(b, 2).offset, Entry(b, 1).offset + 90);
  EXPECT_EQ(draw_0_and_2(), before);
  ASSERT_EQ(GetChip(g.e, 1, 1, -1, 0, 0, 1, 1), 1);  // shrinks
  EXPECT_EQ(draw_0_and_2(), before);

  // Free the middle entry, then the last: the middle one becomes the last,
  // empty, and a later capture beyond it starts right after the used data.
  SpriteBank& m = g.e.graphics.sprites.chips;
  // Freeing an entry that is not the last keeps its directory slot with size 0, so chip 2 keeps
  // its number and its picture.
  BankFree(m, 1);
  EXPECT_EQ(Entry(m, 1).size, 0u);
  EXPECT_EQ(draw_0_and_2(), before);
  BankFree(m, 2);
  // Freeing the last entry shortens the directory as well: two slots of 20 bytes and the 16 bytes
  // of chip 0 remain.
  EXPECT_EQ(m.count, 2u);
  EXPECT_EQ(m.used, 40u + 16);
  ASSERT_EQ(GetChip(g.e, 1, 3, -1, 0, 0, 2, 2), 1);
  // Capturing chip 3 grows the directory from two slots to four, so the pixels now begin at 80 and
  // the new chip follows the 16 bytes of chip 0. Slot 2 comes back empty.
  EXPECT_EQ(Entry(m, 3).offset, 80u + 16);
  EXPECT_EQ(Entry(m, 2).width, 0);
}

// Chips put back give the pixels the blit family's copy gives, in 8 and 24
// bits, whole and in part, keyed and opaque, clipped at every edge.
TEST(Sprites, ChipRoundTripsMatchCopies) {
  // key is stored with the chip at capture and put_key is given at the draw: -1 uses the chip's
  // own key, -2 draws opaque, and another value replaces the key. A w or h of -1 means the rest of
  // the chip from sx or sy.
  struct Case {
    const char* name;
    int depth, dst_depth;
    int32_t key, put_key;
    int32_t sx, sy, w, h, dx, dy;
  };
  const Case cases[] = {
      {"8 whole", 8, 8, -1, -1, 0, 0, -1, -1, 3, 4},
      {"8 part, own key", 8, 8, 0x40, -1, 2, 1, 5, 4, 1, 1},
      {"8 opaque despite its key", 8, 8, 0x40, -2, 0, 0, -1, -1, 0, 0},
      {"8 into 24, keyed", 8, 24, 0x40, -1, 0, 0, -1, -1, 20, 25},
      {"24 whole, clipped left and top", 24, 24, -1, -1, 0, 0, -1, -1, -4, -3},
      {"24 keyed part, clipped right", 24, 24, 0x102030, -1, 1, 1, 7, 6, 28, 10},
      {"24 with a put key", 24, 24, -1, 0x102030, 0, 0, -1, -1, 5, 5},
  };
  for (const Case& c : cases) {
    GfxEngine g;
    ASSERT_TRUE(g.Make(1, 0, 0, 0, 32, 32, c.depth));
    ASSERT_TRUE(g.Make(2, 0, 0, 0, 32, 32, c.dst_depth));
    ASSERT_TRUE(g.Make(3, 0, 0, 0, 32, 32, c.dst_depth));
    g.Noise(1, 3);
    // Plenty of key pixels to skip.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; x += 3) {
        if (c.depth == 8)
          *g.Px(1, x, y) = 0x40;
        else
          g.Put24(1, x, y, 0x10, 0x20, 0x30);
      }
    // The same seed gives windows 2 and 3 identical backgrounds, so skipped and clipped pixels are
    // compared too.
    g.Noise(2, 9);
    g.Noise(3, 9);
    ASSERT_EQ(ChipAlloc(g.e, 1 << 16), 1);
    ASSERT_EQ(GetChip(g.e, 1, 0, c.key, 6, 7, 12, 10), 1) << c.name;
    PutChip(g.e, 0, 2, c.dx, c.dy, c.put_key, c.sx, c.sy, c.w, c.h, 0);
    // CopyRect has no stored key to fall back on, so the put key is resolved here to the one that
    // should take effect, with -1 for none.
    int32_t key = c.put_key == -1 ? c.key : (c.put_key == -2 ? -1 : c.put_key);
    int32_t w = c.w == -1 ? 12 - c.sx : c.w, h = c.h == -1 ? 10 - c.sy : c.h;
    // The chip was captured at (6, 7), so the copy reads from there plus the part's offset. For "8
    // part, own key" that is 5 x 4 pixels from (8, 8).
    CopyRect(g.e, 0, key, (c.depth == 24) ? ColourForm::kColorref : ColourForm::kIndex, {1, {6 + c.sx, 7 + c.sy, w, h}},
             {3, c.dx, c.dy}, Refresh::kNo);
    EXPECT_EQ(Pixels(g, 2), Pixels(g, 3)) << c.name;
  }
}

TEST(Sprites, ChipAMissingEntryOrA24BitChipIn8BitsDrawsNothing) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 16, 16, 24));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 16, 16, 8));
  g.Noise(1, 1);
  ASSERT_EQ(ChipAlloc(g.e, 4096), 1);
  ASSERT_EQ(GetChip(g.e, 1, 0, -1, 0, 0, 8, 8), 1);
  const std::vector<uint8_t> before = Pixels(g, 2);
  PutChip(g.e, 0, 2, 0, 0, -1, 0, 0, -1, -1, 1);
  // Numbers beyond the directory and below zero are ignored in the same way as the depth mismatch.
  PutChip(g.e, 5, 2, 0, 0, -1, 0, 0, -1, -1, 1);
  PutChip(g.e, -1, 2, 0, 0, -1, 0, 0, -1, -1, 1);
  EXPECT_EQ(Pixels(g, 2), before);
  EXPECT_TRUE(g.e.graphics.sprites.depth_logged);
  // Negative sizes capture nothing.
  EXPECT_EQ(GetChip(g.e, 1, 0, -1, 0, 0, -8, 8), 1);
  EXPECT_EQ(g.e.graphics.sprites.chips.count, 0u);
}

// A 4 x 3 frame of 2-pixel-wide chips: corners once, edges repeated, the
// rows as tall as their first chip.
TEST(Sprites, NinePieceFrameLargerThanItsChips) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 32, 32, 8));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 32, 32, 8));
  ASSERT_EQ(ChipAlloc(g.e, 4096), 1);
  const int32_t heights[9] = {2, 2, 2, 3, 3, 3, 1, 1, 1};
  for (int i = 0; i < 9; ++i) {
    // Fills the source with a colour of its own for each chip, so a drawn pixel minus 10 tells
    // which chip it came from.
    Cls(g.e, 0, 10 + i, ColourForm::kIndex, {1, {0, 0, 32, 32}}, Refresh::kNo);
    ASSERT_EQ(GetChip(g.e, 1, i, -1, 0, 0, 2, heights[i]), 1);
  }
  int32_t pieces[18];
  for (int i = 0; i < 9; ++i) {
    pieces[2 * i] = i;
    pieces[2 * i + 1] = -1;
  }
  // The frame is 4 * 2 = 8 pixels wide and 2 + 3 + 1 = 6 high, from (1, 1). The middle chip of
  // each row is drawn twice to fill four columns.
  DrawChipFrame(g.e, 2, 1, 1, 4, 3, pieces, 1);
  const char* want[] = {
      "00111122", "00111122", "33444455", "33444455", "33444455", "66777788",
  };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(*g.Px(2, 1 + x, 1 + y), 10 + want[y][x] - '0') << x << "," << y;
  // The first pixels to the right of the frame (x 1 + 8) and below it (y 1 + 6) must stay clear.
  EXPECT_EQ(*g.Px(2, 9, 1), 0);
  EXPECT_EQ(*g.Px(2, 1, 7), 0);
  // One column and one row: the top-left chip alone; no rows: nothing.
  std::memset(g.S(2).pixels.get(), 0, g.S(2).size);
  DrawChipFrame(g.e, 2, 0, 0, 1, 1, pieces, 0);
  DrawChipFrame(g.e, 2, 20, 20, 3, 0, pieces, 0);
  EXPECT_EQ(*g.Px(2, 1, 1), 10);
  EXPECT_EQ(*g.Px(2, 2, 0), 0);
  EXPECT_EQ(*g.Px(2, 20, 20), 0);
}

// The codes can be read from the cases: 3 skips a run of key pixels, 1 introduces literal pixels,
// each with a four-byte count, 2 separates rows and 0 ends the stream. Key pixels at the end of a
// row are not coded, so two rows of nothing but key give just 2, 0.
TEST(Sprites, EncoderRows) {
  const uint8_t k = 9;
  struct Case {
    const char* name;
    std::vector<uint8_t> px;
    int32_t w, h;
    std::vector<uint8_t> code;
  };
  const Case cases[] = {
      {"a row of key pixels", {9, 9, 9, 9, 9, 9}, 3, 2, {2, 0}},
      {"key, key, A, B, key", {9, 9, 1, 2, 9}, 5, 1, {3, 2, 0, 0, 0, 1, 2, 0, 0, 0, 1, 2, 0}},
      {"no key at all", {5, 6}, 2, 1, {1, 2, 0, 0, 0, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(64);
    uint64_t n = EncodeSprite(c.px.data(), c.w, c.w, c.h, 1, &k, out.data());
    // Without an output buffer the encoder only measures, and the length must agree with the real
    // run, since a caller can size its memory by it.
    EXPECT_EQ(EncodeSprite(c.px.data(), c.w, c.w, c.h, 1, &k, nullptr), n) << c.name;
    out.resize(n);
    EXPECT_EQ(out, c.code) << c.name;
  }
}

// Keyed 24-bit sprites count bytes and cut only between whole pixels.
TEST(Sprites, Keyed24BitStream) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 8, 8, 24));
  g.Put24(1, 0, 0, 0x10, 0x20, 0x30);  // the key 0x102030 as a pixel
  g.Put24(1, 1, 0, 0x10, 0x20, 0x31);  // differs in red only
  g.Put24(1, 2, 0, 0x20, 0x30, 0x10);  // holds the key's bytes, shifted
  g.Put24(1, 3, 0, 0x10, 0x20, 0x30);
  ASSERT_EQ(SpriteAlloc(g.e, 4096), 1);
  ASSERT_EQ(GetSprite24(g.e, 1, 0, 0x102030, 0, 0, 4, 1), 1);
  BankEntry v = Entry(g.e.graphics.sprites.sprites, 0);
  const uint8_t* d = BankData(g.e.graphics.sprites.sprites, v);
  // Skip 3 bytes, then 6 literal bytes for the two middle pixels; the key pixel at the end is
  // dropped. That makes 5 + 5 + 6 + 1 = 17 bytes.
  const std::vector<uint8_t> want = {3, 3, 0, 0, 0, 1, 6, 0, 0, 0, 0x10, 0x20, 0x31, 0x20, 0x30, 0x10, 0};
  EXPECT_EQ(std::vector<uint8_t>(d, d + want.size()), want);
  EXPECT_EQ(v.size, 20u);  // 17 aligned up
  EXPECT_EQ(v.format, 0x102030);
  // Unkeyed 5 x 3: 45 bytes of rows, 48 with the alignment.
  ASSERT_EQ(GetSprite24(g.e, 1, 1, -1, 0, 0, 5, 3), 1);
  EXPECT_EQ(Entry(g.e.graphics.sprites.sprites, 1).size, 48u);
}

// A keyed sprite drawn anywhere, clipped or not, gives what a keyed copy of
// its source rectangle gives.
TEST(Sprites, KeyedSpriteEqualsKeyedCopy) {
  struct Case {
    const char* name;
    int depth, dst_depth;
    int32_t key;
    int32_t x, y;
  };
  const Case cases[] = {
      {"8 into 8", 8, 8, 0x40, 5, 6},         {"8 into 8, clipped", 8, 8, 0x40, -5, -4},
      {"8 into 24", 8, 24, 0x40, 20, 24},     {"8 unkeyed", 8, 8, -1, 25, 2},
      {"24 into 24", 24, 24, 0x102030, 3, 3}, {"24 clipped", 24, 24, 0x102030, 26, -3},
      {"24 unkeyed", 24, 24, -1, -2, 30},
  };
  for (const Case& c : cases) {
    GfxEngine g;
    ASSERT_TRUE(g.Make(1, 0, 0, 0, 32, 32, c.depth));
    ASSERT_TRUE(g.Make(2, 0, 0, 0, 32, 32, c.dst_depth));
    ASSERT_TRUE(g.Make(3, 0, 0, 0, 32, 32, c.dst_depth));
    g.Noise(1, 5);
    // Start and spacing change from row to row, to vary the runs: row 0 has key pixels from x 0
    // every 2, row 1 from x 2 every 3, row 2 from x 4 every 4.
    for (int y = 0; y < 32; ++y)
      for (int x = (y * 7) % 5; x < 32; x += 2 + y % 3) {
        if (c.depth == 8)
          *g.Px(1, x, y) = 0x40;
        else
          g.Put24(1, x, y, 0x10, 0x20, 0x30);
      }
    g.Noise(2, 2);
    g.Noise(3, 2);
    ASSERT_EQ(SpriteAlloc(g.e, 1 << 16), 1);
    // Byte 12 is pixel 4 in 24 bits, the same left edge that the CopyRect below uses.
    int bx = c.depth == 24 ? 3 * 4 : 4;  // get_sprite24 takes its x in bytes
    if (c.depth == 8) {
      ASSERT_EQ(GetSprite08(g.e, 1, 2, c.key, bx, 5, 11, 9), 1) << c.name;
      PutSprite08(g.e, 2, 2, c.x, c.y, 0);
    } else {
      ASSERT_EQ(GetSprite24(g.e, 1, 2, c.key, bx, 5, 11, 9), 1) << c.name;
      PutSprite24(g.e, 2, 2, c.x, c.y, 0);
    }
    CopyRect(g.e, 0, c.key, (c.depth == 24) ? ColourForm::kColorref : ColourForm::kIndex, {1, {4, 5, 11, 9}},
             {3, c.x, c.y}, Refresh::kNo);
    EXPECT_EQ(Pixels(g, 2), Pixels(g, 3)) << c.name;
  }
}

TEST(Sprites, DepthMismatchesShowTheirBoxes) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 8, 8, 8));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 8, 8, 24));
  ASSERT_EQ(SpriteAlloc(g.e, 256), 1);
  // Unlike a chip drawn at the wrong depth, a capture from a window of the wrong depth fails with
  // 0 and shows a box.
  EXPECT_EQ(GetSprite24(g.e, 1, 0, -1, 0, 0, 2, 2), 0);
  EXPECT_EQ(GetSprite08(g.e, 2, 0, -1, 0, 0, 2, 2), 0);
  EXPECT_EQ(GetSprite08(g.e, 1, 0, -1, 0, 0, 16, 16), 0);  // 256 bytes do not fit in 256
  ASSERT_EQ(g.t.host.boxes.size(), 3u);
  EXPECT_NE(g.t.host.boxes[0].text.find("GetSprite24"), std::string::npos);
  EXPECT_NE(g.t.host.boxes[2].text.find("sprite memory"), std::string::npos);
}

TEST(Sprites, CommandsDrawAndCancelledCapturesStop) {
  GfxScript r;
  // Window 1 is filled with 7 and has a 4 x 4 block of 9 at (2, 2). The sprite skips 7, so its
  // block lands at (12, 12); the chip draws a 2 x 2 part taken from inside the block. The last
  // capture needs 10000 bytes of a 1000-byte bank, so the script stops before it sets v[1].
  ASSERT_TRUE(r.Start(R"(
    create_window 1, 0, 0, 0, 16, 16, 0, 0
    cls 0, 7, 1, 0, 0, 16, 16
    cls 0, 9, 1, 2, 2, 4, 4
    sprite_alloc 1000
    get_sprite08 1, 0, 7, 0, 0, 8, 8
    chip_alloc 1000
    get_chip 1, 0, -1, 0, 0, 8, 8
    cls 0, 0, 0, 0, 0, 64, 64
    put_sprite08 0, 0, 10, 10
    put_chip_quiet 0, 0, 30, 30, -1, 2, 2, 2, 2
    get_chip 1, 0, -1, 0, 0, 100, 100
    label v[1] = 1
  )")) << r.error;
  r.Steps(3);
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.Var(1), 0);  // the failed capture was cancelled
  ASSERT_EQ(r.BoxCount(), 1u);
  EXPECT_NE(r.BoxText(0).find("GetChip"), std::string::npos);
  Surface& s = *r.e.graphics.windows[0].surface;
  // Reads the main surface itself, not the composed screen, so the quiet chip draw is visible
  // without a refresh.
  auto px = [&](int x, int y) { return s.pixels[static_cast<size_t>(y) * s.stride + x]; };
  EXPECT_EQ(px(10, 10), 0);  // key 7 skipped
  EXPECT_EQ(px(12, 12), 9);
  EXPECT_EQ(px(30, 30), 9);
  EXPECT_EQ(px(32, 32), 0);
}

}  // namespace
