#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "graphics/blend_tables.h"
#include "graphics/pixel_rows.h"
#include "test_gfx_fixture.h"

TEST(GfxTables, LevelAndBlendTables) {
  for (int v = 0; v < 256; ++v) {
    EXPECT_EQ(kLevelTable[0][v], 0);
    EXPECT_EQ(kLevelTable[128][v], v);
    EXPECT_EQ(kLevelTable[255][v], 255);
    EXPECT_EQ(kLevelTable[64][v], (64 * v) >> 7);
    EXPECT_EQ(kLevelTable[192][v], v + ((64 * (255 - v)) >> 7));
  }
  // A blend moves p towards q, exactly to q at weight 255 and stays at p at 0.
  for (int p = 0; p < 256; p += 5) {
    for (int q = 0; q < 256; q += 7) {
      EXPECT_EQ(Blend(p, q, 0), p);
      EXPECT_EQ(Blend(p, q, 255), q);
      int mid = Blend(p, q, 128);
      EXPECT_GE(mid, std::min(p, q));
      EXPECT_LE(mid, std::max(p, q));
    }
  }
  EXPECT_EQ(Blend(0, 255, 128), (128 * 255) >> 8);
  EXPECT_EQ(Blend(255, 0, 128), 255 - ((128 * 255) >> 8));
}

// Every depth and key combination of the plain copy, checked pixel by pixel
// against a model of the copy.
TEST(GfxBlit, CopyRectDepthKeyMatrix) {
  GfxEngine g;
  SetPaletteEntry(g.e, 5, 0x112233);
  SetPaletteEntry(g.e, 7, 0x445566);
  struct Case {
    int sd, dd;
    int32_t key;
    ColourForm form = ColourForm::kIndex;
  };
  const Case cases[] = {{8, 8, -1},  {8, 8, 5}, {24, 24, -1}, {24, 24, 7}, {24, 24, 0x332211, ColourForm::kColorref},
                        {8, 24, -1}, {8, 24, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sd << "->" << c.dd << " key " << c.key);
    ASSERT_TRUE(g.Make(1, 0, 0, 0, 13, 9, c.sd));
    ASSERT_TRUE(g.Make(2, 0, 0, 0, 17, 11, c.dd));
    // Source: indexes 5 and 7 (or their colours) and others.
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 13; ++x) {
        int idx = (x + y) % 3 == 0 ? 5 : (x + y) % 3 == 1 ? 7 : 9;
        if (c.sd == 8) {
          *g.Px(1, x, y) = static_cast<uint8_t>(idx);
        } else {
          uint32_t col = g.e.graphics.palette.base[idx];
          g.Put24(1, x, y, col & 0xff, (col >> 8) & 0xff, col >> 16);
        }
      }
    }
    g.Noise(2, 42);
    std::vector<uint8_t> before(g.S(2).pixels.get(), g.S(2).pixels.get() + g.S(2).size);
    EXPECT_EQ(CopyRect(g.e, 0, c.key, c.form, {1, {1, 2, 10, 6}}, {2, 3, 4}, Refresh::kYes), 0);
    int bpp = c.dd == 24 ? 3 : 1;
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 17; ++x) {
        const uint8_t* got = g.Px(2, x, y);
        const uint8_t* old = before.data() + y * g.S(2).stride + x * bpp;
        bool inside = x >= 3 && x < 13 && y >= 4 && y < 10;
        uint8_t want[3] = {old[0], bpp == 3 ? old[1] : uint8_t{0}, bpp == 3 ? old[2] : uint8_t{0}};
        if (inside) {
          int sx = x - 3 + 1, sy = y - 4 + 2;
          int idx = (sx + sy) % 3 == 0 ? 5 : (sx + sy) % 3 == 1 ? 7 : 9;
          bool skipped = c.key != -1 && (c.key == idx || (c.form == ColourForm::kColorref && idx == 5));
          if (!skipped) {
            uint32_t col = g.e.graphics.palette.base[idx];
            if (bpp == 1) {
              want[0] = static_cast<uint8_t>(idx);
            } else {
              want[0] = col & 0xff;
              want[1] = (col >> 8) & 0xff;
              want[2] = col >> 16;
            }
          }
        }
        for (int b = 0; b < bpp; ++b) ASSERT_EQ(got[b], want[b]) << x << "," << y;
      }
    }
  }
  // 8 <- 24 is refused with its box and copies nothing.
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 8, 8, 24));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 8, 8, 8));
  g.Noise(1, 1);
  EXPECT_EQ(CopyRect(g.e, 0, -1, ColourForm::kIndex, {1, {0, 0, 8, 8}}, {2, 0, 0}, Refresh::kYes), 0);
  EXPECT_EQ(*g.Px(2, 3, 3), 0);
  ASSERT_FALSE(g.t.host.boxes.empty());
  EXPECT_NE(g.t.host.boxes.back().text.find("24bit から 8bit への copy は出来ません"), std::string::npos);
}

TEST(GfxBlit, ClsDepthsAndColours) {
  GfxEngine g;
  SetPaletteEntry(g.e, 20, 0x102030);
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 10, 10, 24));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 10, 10, 8));
  EXPECT_EQ(Cls(g.e, 0, 20, ColourForm::kIndex, {1, {2, 2, 5, 5}}, Refresh::kYes), 0);
  EXPECT_EQ(g.Px(1, 2, 2)[0], 0x30);
  EXPECT_EQ(g.Px(1, 6, 6)[2], 0x10);
  EXPECT_EQ(g.Px(1, 7, 7)[0], 0);
  Cls(g.e, 0, 0x00ccbbaa, ColourForm::kColorref, {1, {0, 0, 10, 1}}, Refresh::kYes);  // COLORREF: red in the low byte
  EXPECT_EQ(g.Px(1, 9, 0)[0], 0xcc);
  EXPECT_EQ(g.Px(1, 9, 0)[2], 0xaa);
  // A COLORREF into an 8-bit window warns, then fills with the low byte.
  Cls(g.e, 0, 0x1234, ColourForm::kColorref, {2, {0, 0, 10, 10}}, Refresh::kYes);
  EXPECT_EQ(*g.Px(2, 9, 9), 0x34);
  EXPECT_EQ(g.t.host.boxes.size(), 1u);
  // A memory surface fills at once even with an effect.
  EXPECT_EQ(Cls(g.e, 3, 9, ColourForm::kIndex, {2, {0, 0, 10, 10}}, Refresh::kYes), 0);
  EXPECT_EQ(*g.Px(2, 4, 4), 9);
}

TEST(GfxBlit, ToneAndBlendIdentities) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 9, 7, 24));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 9, 7, 24));
  ASSERT_TRUE(g.Make(3, 0, 0, 0, 9, 7, 24));
  g.Noise(1, 7);
  g.Noise(2, 8);
  auto same = [&](int a, int b) {
    for (int y = 0; y < 7; ++y) {
      if (std::memcmp(g.Px(a, 0, y), g.Px(b, 0, y), 27) != 0) return false;
    }
    return true;
  };
  ToneCopy(g.e, 0x808080, {1, {0, 0, 9, 7}}, {3, 0, 0}, Refresh::kYes);
  EXPECT_TRUE(same(1, 3));
  ToneCopy(g.e, 0, {1, {0, 0, 9, 7}}, {3, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.Px(3, 4, 4)[1], 0);
  ToneCopy(g.e, 0xffffff, {1, {0, 0, 9, 7}}, {3, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.Px(3, 8, 6)[2], 255);
  // Per-channel levels: red byte 0, blue byte 2.
  ToneCopy(g.e, 0x000080ff, {1, {0, 0, 9, 7}}, {3, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.Px(3, 1, 1)[0], 0);
  EXPECT_EQ(g.Px(3, 1, 1)[1], g.Px(1, 1, 1)[1]);
  EXPECT_EQ(g.Px(3, 1, 1)[2], 255);
  BlendCopy(g.e, 0, {1, {0, 0, 9, 7}}, {2, 0, 0}, {3, 0, 0}, Refresh::kYes);
  EXPECT_TRUE(same(1, 3));
  BlendCopy(g.e, 0xffffff, {1, {0, 0, 9, 7}}, {2, 0, 0}, {3, 0, 0}, Refresh::kYes);
  EXPECT_TRUE(same(2, 3));
  // An 8-bit window warns and nothing is drawn.
  ASSERT_TRUE(g.Make(4, 0, 0, 0, 9, 7, 8));
  g.Noise(3, 9);
  std::vector<uint8_t> keep(g.S(3).pixels.get(), g.S(3).pixels.get() + g.S(3).size);
  size_t boxes = g.t.host.boxes.size();
  BlendCopy(g.e, 0x808080, {1, {0, 0, 9, 7}}, {4, 0, 0}, {3, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.t.host.boxes.size(), boxes + 1);
  EXPECT_EQ(std::memcmp(keep.data(), g.S(3).pixels.get(), keep.size()), 0);
}

TEST(GfxBlit, KeyedToneMembers) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 3, 1, 24));
  ASSERT_TRUE(g.Make(2, 0, 0, 0, 3, 1, 24));
  // Source pixels: tone key (COLORREF 0x0000ff = red), transparent key (0x00ff00), other.
  g.Put24(1, 0, 0, 0, 0, 255);
  g.Put24(1, 1, 0, 0, 255, 0);
  g.Put24(1, 2, 0, 10, 20, 30);
  for (int x = 0; x < 3; ++x) g.Put24(2, x, 0, 100, 100, 100);
  ToneKeyCopy(g.e, 0, 0x0000ff, 0x00ff00, {1, {0, 0, 3, 1}}, {2, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.Px(2, 0, 0)[0], 0);    // toned in place to black
  EXPECT_EQ(g.Px(2, 1, 0)[0], 100);  // transparent
  EXPECT_EQ(g.Px(2, 2, 0)[0], 10);   // copied
  // CmpCopy copies where source and compare differ.
  ASSERT_TRUE(g.Make(3, 0, 0, 0, 3, 1, 24));
  std::memcpy(g.Px(3, 0, 0), g.Px(1, 0, 0), 9);
  g.Put24(3, 1, 0, 1, 1, 1);
  for (int x = 0; x < 3; ++x) g.Put24(2, x, 0, 100, 100, 100);
  CmpCopy(g.e, {1, {0, 0, 3, 1}}, {3, 0, 0}, {2, 0, 0}, Refresh::kYes);
  EXPECT_EQ(g.Px(2, 0, 0)[0], 100);
  EXPECT_EQ(g.Px(2, 1, 0)[1], 255);
  EXPECT_EQ(g.Px(2, 2, 0)[0], 100);
}

// Rectangles far outside, partly outside and negative never write beyond the
// allocation: guard bytes after the pixels stay intact.
TEST(GfxBlit, ClippedBlitsKeepGuardBytes) {
  GfxEngine g;
  constexpr size_t kGuard = 64;
  auto guarded = [&](int n, int32_t w, int32_t h, int depth) {
    ASSERT_TRUE(g.Make(n, 0, 0, 0, w, h, depth));
    Surface& s = g.S(n);
    auto* raw = new uint8_t[s.size + 2 * kGuard];
    std::memset(raw, 0xa5, s.size + 2 * kGuard);
    std::memset(raw + kGuard, 0, s.size);
    // The pixels start kGuard bytes into the block; the block's owner is a
    // deleter that knows the offset.
    s.pixels.reset(raw + kGuard);
  };
  auto check = [&](int n) {
    Surface& s = g.S(n);
    uint8_t* p = s.pixels.get();
    for (size_t i = 0; i < kGuard; ++i) {
      EXPECT_EQ(p[-1 - static_cast<ptrdiff_t>(i)], 0xa5);
      EXPECT_EQ(p[s.size + i], 0xa5);
    }
  };
  guarded(1, 13, 9, 24);
  guarded(2, 11, 7, 8);
  guarded(3, 10, 10, 24);
  const int32_t rects[][4] = {{-5, -5, 8, 8},           {8, 4, 100, 100}, {-1000, 3, 3000, 2},
                              {2147483000, 0, 2000, 5}, {3, 3, -4, 5},    {0, 0, 13, 9}};
  for (const auto& r : rects) {
    Cls(g.e, 0, 7, ColourForm::kIndex, {1, {r[0], r[1], r[2], r[3]}}, Refresh::kYes);
    Cls(g.e, 0, 7, ColourForm::kIndex, {2, {r[0], r[1], r[2], r[3]}}, Refresh::kYes);
    CopyRect(g.e, 0, -1, ColourForm::kIndex, {1, {r[0], r[1], r[2], r[3]}}, {3, r[1], r[0]}, Refresh::kYes);
    CopyRect(g.e, 0, 5, ColourForm::kIndex, {2, {r[1], r[0], r[2], r[3]}}, {1, r[0], r[1]}, Refresh::kYes);
    CopyRect(g.e, 0, 3, ColourForm::kIndex, {2, {r[1], r[0], r[2], r[3]}}, {2, r[0], r[1]}, Refresh::kYes);
    ToneCopy(g.e, 0x404040, {1, {r[0], r[1], r[2], r[3]}}, {3, r[1], r[0]}, Refresh::kYes);
    MaskBlend(g.e, {1, {r[0], r[1], r[2], r[3]}}, {3, 0, 0}, {1, r[1], r[0]}, {3, 2, 2}, Refresh::kYes);
    CmpCopy(g.e, {2, {r[0], r[1], r[2], r[3]}}, {2, 1, 1}, {1, r[1], r[0]}, Refresh::kYes);
    DrawLine(g.e, 2, 9, r[0], r[1], r[2], r[3]);
    RefreshRect(g.e, {1, {r[0], r[1], r[2], r[3]}});
    ShowRectOn(g.e, {1, {r[0], r[1], r[2], r[3]}}, {0, r[1], r[0]});
  }
  // Clipped fill of (-5, -5, 8, 8) reaches exactly (0..2, 0..2).
  check(1);
  check(2);
  check(3);
  // Give the blocks back with their real start.
  for (int n = 1; n <= 3; ++n) delete[](g.S(n).pixels.release() - kGuard);
}

TEST(GfxBlit, SimdKeyCopyEqualsScalar) {
  std::vector<uint8_t> src(900), a(900), b(900);
  uint32_t seed = 3;
  for (int w : {1, 7, 15, 16, 17, 31, 33, 63, 65, 257, 600, 867}) {
    for (size_t i = 0; i < src.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      src[i] = static_cast<uint8_t>((seed >> 24) & 3);  // many key hits
      a[i] = b[i] = static_cast<uint8_t>(seed >> 8);
    }
    KeyCopyRow8Scalar(a.data() + 1, src.data() + 3, w, 2);
    KeyCopyRow8(b.data() + 1, src.data() + 3, w, 2);
    EXPECT_EQ(a, b) << "width " << w;
    // 24-bit: bytes of only 0-3 make whole-pixel and partial key hits common.
    const uint8_t key[3] = {2, 1, 3};
    int n = w / 3;
    KeyCopyRow24Scalar(a.data() + 1, src.data() + 2, n, key);
    KeyCopyRow24(b.data() + 1, src.data() + 2, n, key);
    EXPECT_EQ(a, b) << "24-bit width " << n;
  }
}

TEST(GfxBlit, LineClipping) {
  std::vector<uint8_t> bits(100 * 100);
  auto count = [&] {
    int n = 0;
    for (uint8_t b : bits) n += b != 0;
    return n;
  };
  DrawLine8(bits.data(), 100, 100, 100, 1, -10, 5, 10, 5);
  EXPECT_EQ(count(), 11);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(bits[5 * 100 + x], 1);
  std::fill(bits.begin(), bits.end(), 0);
  DrawLine8(bits.data(), 100, 100, 100, 1, -10, 0, -1, 50);  // wholly left
  EXPECT_EQ(count(), 0);
  DrawLine8(bits.data(), 100, 100, 100, 1, 40, 40, 40, 40);
  EXPECT_EQ(count(), 1);
  std::fill(bits.begin(), bits.end(), 0);
  // A diagonal through the whole surface and beyond stays inside.
  DrawLine8(bits.data(), 100, 100, 100, 2, -50, -50, 150, 150);
  EXPECT_EQ(count(), 100);
  EXPECT_EQ(bits[0], 2);
  EXPECT_EQ(bits[99 * 100 + 99], 2);
  std::fill(bits.begin(), bits.end(), 0);
  DrawLine8(bits.data(), 100, 100, 100, 3, 0, 0, 9, 3);  // shallow walk: one pixel per column
  EXPECT_EQ(count(), 10);
  DrawLine8(bits.data(), 100, 100, 100, 3, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
}

// The walk along the major axis: the error grows by the minor length per
// pixel and steps the minor axis once it reaches the major length; an end
// beyond an edge first slides along the line onto it (truncating).
TEST(GfxBlit, LineWalkPixels) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {3, 6, 1, 0, {{3, 6}, {3, 5}, {3, 4}, {2, 3}, {2, 2}, {2, 1}, {1, 0}}},
      {0, -3, 10, 4, {{4, 0}, {5, 0}, {6, 1}, {7, 2}, {8, 2}, {9, 3}, {10, 4}}},
      {16, 2, 12, 6, {{15, 3}, {14, 4}, {13, 5}, {12, 6}}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bits(16 * 10);
    DrawLine8(bits.data(), 16, 10, 16, 9, c.x1, c.y1, c.x2, c.y2);
    std::vector<uint8_t> want(bits.size());
    for (auto [x, y] : c.pixels) want[y * 16 + x] = 9;
    EXPECT_EQ(bits, want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// The mask, minimum and self-weighted members on one pixel, by hand from
// out = p + BlendTable[a][q - p].
TEST(GfxBlit, MaskAndSelfBlendMembers) {
  struct Case {
    const char* name;
    void (*run)(Engine&);
    uint8_t want[3];  // D afterwards: blue, green, red
  };
  // A = (10, 200, 100), B = (250, 0, 200), M = (0, 255, 128), D = (60, 61, 62).
  const Case cases[] = {
      {"MaskBlend",
       [](Engine& e) {
         MaskBlend(e, {1, {0, 0, 1, 1}}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, Refresh::kYes);
       },
       {10, 0, 150}},
      {"MaskBlendChannel 2",
       [](Engine& e) {
         MaskBlendChannel(e, 2, {1, {0, 0, 1, 1}}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, Refresh::kYes);
       },
       {130, 100, 150}},
      {"MaskBlendChannel 0",
       [](Engine& e) {
         MaskBlendChannel(e, 0, {1, {0, 0, 1, 1}}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, Refresh::kYes);
       },
       {10, 200, 100}},
      {"MaskMin 2,0 into 1",
       [](Engine& e) {
         MaskMin(e, 2, {1, {0, 0, 1, 1}}, 0, {2, 0, 0}, 1, {4, 0, 0}, Refresh::kYes);
       },
       {60, 100, 62}},
      {"MaskMin 0,2 into 2",
       [](Engine& e) {
         MaskMin(e, 0, {1, {0, 0, 1, 1}}, 2, {2, 0, 0}, 2, {4, 0, 0}, Refresh::kYes);
       },
       {60, 61, 10}},
      {"MaskMinInPlace 0 into 0",
       [](Engine& e) {
         MaskMinInPlace(e, 0, {1, {0, 0, 1, 1}}, 0, {4, 0, 0}, Refresh::kYes);
       },
       {10, 61, 62}},
      {"MaskMinInPlace 1 into 2",
       [](Engine& e) {
         MaskMinInPlace(e, 1, {1, {0, 0, 1, 1}}, 2, {4, 0, 0}, Refresh::kYes);
       },
       {60, 61, 62}},
      {"SelfBlend",
       [](Engine& e) {
         SelfBlend(e, {1, {0, 0, 1, 1}}, {2, 0, 0}, {4, 0, 0}, Refresh::kYes);
       },
       {19, 44, 139}},
      {"SelfBlendInPlace",
       [](Engine& e) {
         SelfBlendInPlace(e, {1, {0, 0, 1, 1}}, {4, 0, 0}, Refresh::kYes);
       },
       {11, 92, 86}},
  };
  for (const Case& c : cases) {
    GfxEngine g;
    for (int n = 1; n <= 4; ++n) ASSERT_TRUE(g.Make(n, 0, 0, 0, 1, 1, 24));
    g.Put24(1, 0, 0, 10, 200, 100);
    g.Put24(2, 0, 0, 250, 0, 200);
    g.Put24(3, 0, 0, 0, 255, 128);
    g.Put24(4, 0, 0, 60, 61, 62);
    c.run(g.e);
    const uint8_t* d = g.Px(4, 0, 0);
    EXPECT_EQ((std::vector<int>{d[0], d[1], d[2]}), (std::vector<int>{c.want[0], c.want[1], c.want[2]})) << c.name;
  }
}

// The wide tone and blend rows compute the table entries arithmetically;
// every level and weight on odd lengths must give the table's bytes.
TEST(GfxBlit, SimdToneAndBlendEqualTables) {
  std::vector<uint8_t> a(3 * 37), b(3 * 37), s(3 * 37), w(3 * 37);
  uint32_t seed = 9;
  for (size_t i = 0; i < a.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    a[i] = static_cast<uint8_t>(seed >> 24);
    b[i] = static_cast<uint8_t>(seed >> 13);
  }
  a[0] = 0, b[0] = 255, a[1] = 255, b[1] = 0;
  for (int l = 0; l < 256; ++l) {
    const uint8_t p[3] = {static_cast<uint8_t>(l), static_cast<uint8_t>(255 - l), static_cast<uint8_t>(l ^ 0x80)};
    for (int n : {1, 8, 9, 17, 37}) {
      ToneRowScalar(s.data(), a.data(), n, p);
      ToneRow(w.data(), a.data(), n, p);
      ASSERT_EQ(std::memcmp(s.data(), w.data(), 3 * n), 0) << "level " << l << " n " << n;
      BlendRowScalar(s.data(), a.data(), b.data(), n, p);
      BlendRow(w.data(), a.data(), b.data(), n, p);
      ASSERT_EQ(std::memcmp(s.data(), w.data(), 3 * n), 0) << "weight " << l << " n " << n;
    }
  }
  // In place gives the same bytes as into another row.
  const uint8_t p[3] = {30, 140, 255};
  std::vector<uint8_t> in = a;
  ToneRowScalar(s.data(), a.data(), 37, p);
  ToneRow(in.data(), in.data(), 37, p);
  EXPECT_EQ(std::memcmp(s.data(), in.data(), in.size()), 0);
}
