// Graphics to and from files and tables as scripts use them: save_grph read
// back by an outside reader, the graphics library's operands, the sprite
// memory's two files, the pattern sets through a window, and the searches
// over variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/blend_tables.h"
#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/sprite_bank.h"
#include "graphics/sprite_files.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "picture_encode.h"
#include "picture_fixture.h"
#include "test_gfx_fixture.h"
#include "test_storage_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct FilesRun : StorageFixture {
  // Window 1: 24-bit memory surface 40 x 30; window 2: 8-bit 40 x 30;
  // the script runs from the first step on.
  bool Start(const std::string& body) {
    if (!r.Load(body)) return false;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    return CreateMainSurface(e, 64, 48) == 1 && Make(1, 40, 30, 24) && Make(2, 40, 30, 8);
  }
  bool Make(int n, int32_t w, int32_t h, int depth) {
    return create_window(e, n, 0, 0, 0, 0, w, h, 0, 0) &&
           (depth == 8 || CreateDIB(e, n, e.graphics.palette.current, 24));
  }
  Surface& S(int n) { return *e.graphics.windows[n].surface; }
  uint8_t* Px(int n, int x, int y) {
    Surface& s = S(n);
    return s.pixels.get() + static_cast<size_t>(y) * s.stride + x * (s.depth / 8);
  }
  void Noise(int n, uint32_t seed) {
    Surface& s = S(n);
    for (size_t i = 0; i < s.size; ++i) {
      seed = seed * 1103515245u + 12345u;
      s.pixels[i] = static_cast<uint8_t>(seed >> 16);
    }
  }
  // Runs the body's first lines (the windows), then gives the script more
  // steps once the caller has filled them.
  void Run(int steps = 3) { r.Steps(steps); }
  std::string Saved(const std::string& name) { return Get(save + "/" + name); }
};

uint32_t Le(const std::string& f, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint32_t{static_cast<uint8_t>(f[at + i])} << (8 * i);
  return v;
}

// The pixels an outside reader sees, "r,g,b" per pixel in reading order.
std::string ReadWithImageMagick(const std::string& path) {
  std::string cmd = "convert '" + path + "' -depth 8 rgb:- 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return pclose(p) == 0 ? out : std::string();
}

bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

TEST(SaveGrph, LayoutOfBothDepthsByteForByte) {
  FilesRun f;
  ASSERT_TRUE(
      f.Start("save_grph 2, 1, 1, 10, 2, \"EIGHT.BMP\"\n"
              "save_grph 1, 5, 4, 3, 1, \"TRUE.BMP\"\n"))
      << f.r.error;
  f.Noise(1, 3);
  f.Noise(2, 4);
  for (int i = 0; i < 256; ++i) SetPaletteEntry(f.e, i, 0x010203u * i);
  f.Run();
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);

  const std::string a = f.Saved("EIGHT.BMP");
  ASSERT_EQ(a.size(), 1104u);  // 1078 + 12 x 2 + 2
  EXPECT_EQ(a.substr(0, 2), "BM");
  EXPECT_EQ(Le(a, 2, 4), 1104u);
  EXPECT_EQ(Le(a, 10, 4), 1078u);
  EXPECT_EQ(Le(a, 14, 4), 40u);
  EXPECT_EQ(Le(a, 18, 4), 10u);
  EXPECT_EQ(Le(a, 22, 4), 2u);
  EXPECT_EQ(Le(a, 26, 2), 1u);
  EXPECT_EQ(Le(a, 28, 2), 8u);
  for (size_t i = 30; i < 54; ++i) EXPECT_EQ(a[i], 0) << i;
  EXPECT_EQ(Le(a, 54 + 4 * 7, 4), f.e.graphics.palette.current[7] & 0xffffff);
  // Bottom row first, 10 bytes and two of padding; two zero bytes at the end.
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(static_cast<uint8_t>(a[1078 + x]), *f.Px(2, 1 + x, 2));
    EXPECT_EQ(static_cast<uint8_t>(a[1078 + 12 + x]), *f.Px(2, 1 + x, 1));
  }
  EXPECT_EQ(a.substr(1078 + 10, 2), std::string(2, '\0'));
  EXPECT_EQ(a.substr(1102), std::string(2, '\0'));

  const std::string b = f.Saved("TRUE.BMP");
  ASSERT_EQ(b.size(), 68u);
  EXPECT_EQ(Le(b, 2, 4), 68u);
  EXPECT_EQ(Le(b, 10, 4), 54u);
  EXPECT_EQ(Le(b, 28, 2), 24u);
  EXPECT_EQ(b.substr(54, 9), std::string(reinterpret_cast<char*>(f.Px(1, 5, 4)), 9));
  EXPECT_EQ(b.substr(63, 5), std::string(5, '\0'));
}

TEST(SaveGrph, AnOutsideReaderSeesTheWindowsPixels) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  FilesRun f;
  ASSERT_TRUE(
      f.Start("save_grph 1, 3, 2, 13, 7, \"TRUE.BMP\"\n"
              "save_grph 2, 0, 0, 9, 5, \"EIGHT.BMP\"\n"))
      << f.r.error;
  f.Noise(1, 11);
  f.Noise(2, 12);
  for (int i = 0; i < 256; ++i) SetPaletteEntry(f.e, i, (i * 0x9e3779b1u) & 0xffffff);
  f.Run();
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  std::string want24, want8;
  for (int y = 2; y < 9; ++y)
    for (int x = 3; x < 16; ++x) {
      const uint8_t* p = f.Px(1, x, y);
      want24 += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      const uint32_t c = f.e.graphics.palette.current[*f.Px(2, x, y)];
      want8 += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
    }
  EXPECT_EQ(ReadWithImageMagick(f.save + "/TRUE.BMP"), want24);
  EXPECT_EQ(ReadWithImageMagick(f.save + "/EIGHT.BMP"), want8);
}

TEST(SaveGrph, ClipsToTheWindowAndFailsWithoutPixels) {
  FilesRun f;
  ASSERT_TRUE(
      f.Start("let v[5], 9\n"
              "save_grph 1, 30, 25, 20, 20, \"EDGE.BMP\", v[5]\n"
              "let v[6], 9\n"
              "save_grph 1, 40, 0, 5, 5, \"NONE.BMP\", v[6]\n"
              "save_grph 7, 0, 0, 5, 5, \"GONE.BMP\", v[7]\n"
              "let v[8], 1\n"
              "save_grph 1, -5, -5, 5, 5, \"NONE.BMP\"\n"
              "let v[9], 1\n"))
      << f.r.error;
  f.Run();
  EXPECT_EQ(f.r.Var(5), 0);
  const std::string a = f.Saved("EDGE.BMP");
  ASSERT_GE(a.size(), 26u);
  EXPECT_EQ(Le(a, 18, 4), 10u);  // 30..39
  EXPECT_EQ(Le(a, 22, 4), 5u);   // 25..29
  EXPECT_EQ(a.size(), 54u + 32 * 5 + 2);
  EXPECT_EQ(f.r.Var(6), 1);
  EXPECT_EQ(f.r.Var(7), 1);
  EXPECT_FALSE(f.Has(f.save + "/NONE.BMP"));
  EXPECT_FALSE(f.Has(f.save + "/GONE.BMP"));
  // Without a result variable an empty rectangle stops the program.
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.Box(0).find("NONE.BMP が書き込めません"), std::string::npos) << f.Box(0);
  EXPECT_EQ(f.r.Var(8), 1);
  EXPECT_EQ(f.r.Var(9), 0);
  EXPECT_TRUE(f.r.Stopped());
}

// Sub-command 2 with 64, 128, 192 tones blue by 64, green by 128 and red by
// 192 (bits 16-23 down to 0-7, COLORREF order); 3 is the same unrefreshed.
TEST(GrphLib, ThreeValuesCombineIntoOneLevelWord) {
  FilesRun f;
  ASSERT_TRUE(
      f.Start("grph_lib._tone_copy3 64, 128, 192, 1, 2, 3, 10, 4, 3, 5, 6\n"
              "grph_lib._blend_copy 0x00ff0000, 1, 0, 0, 3, 0, 0, 4, 4, 2, 0, 0\n"
              "let v[1], 1\n"))
      << f.r.error;
  ASSERT_TRUE(f.Make(3, 40, 30, 24));
  f.Noise(1, 5);
  std::memset(f.S(3).pixels.get(), 0, f.S(3).size);
  f.Run(4);
  ASSERT_EQ(f.r.Var(1), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) {
      const uint8_t* a = f.Px(1, 2 + x, 3 + y);
      const uint8_t* d = f.Px(3, 5 + x, 6 + y);
      EXPECT_EQ(d[0], kLevelTable[64][a[0]]);
      EXPECT_EQ(d[1], a[1]);
      EXPECT_EQ(d[2], kLevelTable[192][a[2]]);
    }
  EXPECT_EQ(*f.Px(3, 4, 6), 0);
  // The 8-bit destination of the blend is refused with its message.
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.Box(0).find("gradationt copy"), std::string::npos) << f.Box(0);
}

TEST(GrphLib, UnknownSubCommandsAreSkippedBySize) {
  FilesRun f;
  // grph_lib 37 and 0x10000 and save_grph 1 with operand bytes after them,
  // then let v1, 5; save_grph warns.
  ScriptBytes s;
  s.Ins(0x0d1, Cat({W(37), {0xaa, 0xbb}}))
      .Ins(0x0d0, Cat({W(1), {0xaa, 0xbb}}))
      .Ins(0x0d1, Cat({W(0x10000), {0xcc}}))
      .Ins(0x200, Cat({Expr({V(1)}), Expr({C(5)})}))
      .EndOfText();
  ASSERT_TRUE(f.r.LoadBytes(s.b));
  f.Run(2);
  EXPECT_EQ(f.r.Var(1), 5);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.Box(0).find("save grph:未定義命令です"), std::string::npos) << f.Box(0);
}

// A 256-colour picture into a 24-bit window through its own colours: key -1
// takes the picture's transparent index and leaves the window's pixels
// under it.
TEST(GrphLib, Grph256IntoATrueColourWindow) {
  FilesRun f;
  Picture p = TestPicture(12, 9, true, 16, 3);
  for (int i = 0; i < 12; ++i) p.index[i] = 0;  // the top row transparent
  EncodeOptions o;
  o.x = 4;
  o.y = 2;
  o.key = 0;
  Bytes g;
  std::string why;
  ASSERT_TRUE(EncodeGrph256(p, o, &g, &why)) << why;
  f.Put(f.game + "/PIC.G256", g);
  Bytes bmp;
  ASSERT_TRUE(EncodeBmp(p, 8, &bmp, &why)) << why;
  f.Put(f.game + "/PIC.BMP", bmp);
  ASSERT_TRUE(
      f.Start("grph_lib._load_grph256_to24 1, -1, -1, 0, 0, \"PIC.G256\", v[1], v[2], v[3], v[4]\n"
              "grph_lib._load_grph256_to24 1, 5, 0, 20, 10, \"PIC.G256\"\n"
              "grph_lib._load_grph256_to24 3, -2, 0, 0, 0, \"PIC.BMP\", v[5], v[6], v[7], v[8]\n"))
      << f.r.error;
  ASSERT_TRUE(f.Make(3, 40, 30, 24));
  std::memset(f.S(1).pixels.get(), 0x77, f.S(1).size);
  f.Run(4);
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  EXPECT_EQ((std::vector<int32_t>{f.r.Var(1), f.r.Var(2), f.r.Var(3), f.r.Var(4)}),
            (std::vector<int32_t>{4, 2, 12, 9}));
  const Bytes bgr = p.Bgr();
  auto same = [&](int win, int x0, int y0, int px, int py) {
    const uint8_t* d = f.Px(win, x0 + px, y0 + py);
    const uint8_t* s = &bgr[(static_cast<size_t>(py) * 12 + px) * 3];
    return d[0] == s[0] && d[1] == s[1] && d[2] == s[2];
  };
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) {
      if (p.index[y * 12 + x] == 0) {
        EXPECT_EQ(*f.Px(1, 4 + x, 2 + y), 0x77) << x << "," << y;
      } else {
        EXPECT_TRUE(same(1, 4, 2, x, y)) << x << "," << y;
      }
      // Key 5 at (20, 10): index 5 leaves the window, the top row is drawn.
      if (p.index[y * 12 + x] == 5) {
        EXPECT_EQ(*f.Px(1, 20 + x, 10 + y), 0x77);
      } else {
        EXPECT_TRUE(same(1, 20, 10, x, y)) << x << "," << y;
      }
      // The 8-bit BMP converts through its colour table at the corner.
      EXPECT_TRUE(same(3, 0, 0, x, y)) << x << "," << y;
    }
  EXPECT_EQ((std::vector<int32_t>{f.r.Var(5), f.r.Var(6), f.r.Var(7), f.r.Var(8)}),
            (std::vector<int32_t>{0, 0, 12, 9}));
}

std::vector<uint8_t> SpriteBytes(const SpriteBank& b) { return {b.block.get(), b.block.get() + b.used}; }

// The sprite memory saved, cleared, loaded and drawn: the same pixels.
TEST(SpriteFiles, SavedClearedLoadedAndDrawnTheSame) {
  FilesRun f;
  ASSERT_TRUE(
      f.Start("sprite_alloc 4000\n"
              "get_sprite08 2, 0, 3, 0, 0, 10, 6\n"
              "get_sprite08 2, 2, -1, 5, 5, 7, 4\n"
              "get_sprite24 1, 1, -1, 3, 0, 4, 3\n"
              "save_sprite \"SPR.HDR\", \"SPR.DAT\", v[1]\n"
              "sprite_alloc 4000\n"
              "load_sprite \"SPR.HDR\", \"SPR.DAT\"\n"
              "save_sprite \"SPR2.HDR\", \"SPR2.DAT\"\n"
              "let v[2], 1\n"))
      << f.r.error;
  f.Noise(1, 8);
  f.Noise(2, 9);
  for (int x = 0; x < 10; ++x) *f.Px(2, x, 1) = 3;
  f.Run(4);
  // Saved again after the load: the same bytes as before.
  const std::string saved = f.Saved("SPR.DAT");
  const std::vector<uint8_t> before(saved.begin(), saved.end());
  EXPECT_EQ(f.Saved("SPR2.DAT"), saved);
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  ASSERT_EQ(f.r.Var(1), 0);
  ASSERT_EQ(f.r.Var(2), 1);
  const std::string hdr = f.Saved("SPR.HDR");
  ASSERT_EQ(hdr.size(), 16u);
  EXPECT_EQ(Le(hdr, 0, 4), 3u);
  EXPECT_EQ(Le(hdr, 4, 4), before.size());
  EXPECT_EQ(Le(hdr, 8, 4), 4000u);
  EXPECT_EQ(f.Saved("SPR.DAT").size(), before.size());
  EXPECT_EQ(SpriteBytes(f.e.graphics.sprites.sprites), before);
  // Draw each back into cleared windows and compare with the sources.
  const std::vector<uint8_t> src8(f.S(2).pixels.get(), f.S(2).pixels.get() + f.S(2).size);
  const std::vector<uint8_t> src24(f.S(1).pixels.get(), f.S(1).pixels.get() + f.S(1).size);
  std::memset(f.S(2).pixels.get(), 0, f.S(2).size);
  std::memset(f.S(1).pixels.get(), 0, f.S(1).size);
  PutSprite08(f.e, 0, 2, 0, 0, 0);
  PutSprite08(f.e, 2, 2, 5, 5, 0);
  PutSprite24(f.e, 1, 1, 1, 0, 0);  // x in pixels, the capture's in bytes
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      const uint8_t want = src8[y * f.S(2).stride + x];
      EXPECT_EQ(*f.Px(2, x, y), want == 3 ? 0 : want) << x << "," << y;
    }
  for (int y = 0; y < 3; ++y)
    for (int i = 0; i < 12; ++i) EXPECT_EQ(f.S(1).pixels[y * f.S(1).stride + 3 + i], src24[y * f.S(1).stride + 3 + i]);
}

// Files of a block that lay at another address are relocated; a file whose
// directory leaves its data, one larger than the memory and a missing memory
// are refused and the memory stays as it was.
TEST(SpriteFiles, RelocationAndRefusals) {
  GfxEngine g;
  ASSERT_TRUE(g.Make(1, 0, 0, 0, 16, 16, 8));
  g.Noise(1, 2);
  ASSERT_EQ(SpriteAlloc(g.e, 600), 1);
  ASSERT_EQ(GetSprite08(g.e, 1, 0, -1, 0, 0, 4, 4), 1);
  ASSERT_EQ(GetSprite08(g.e, 1, 1, -1, 4, 0, 5, 5), 1);
  SpriteBank& b = g.e.graphics.sprites.sprites;
  const std::vector<uint8_t> good = SpriteBytes(b);
  auto header = [](uint32_t count, uint32_t used, uint32_t at) {
    std::vector<uint8_t> h(16);
    const uint32_t w[4] = {count, used, 600, at};
    for (int i = 0; i < 16; ++i) h[i] = static_cast<uint8_t>(w[i / 4] >> (8 * (i % 4)));
    return h;
  };
  auto at_address = [&](uint32_t base) {
    std::vector<uint8_t> d = good;
    for (int n = 0; n < 2; ++n) {
      uint32_t off = Le(std::string(d.begin(), d.end()), 20 * n + 16, 4) + base;
      for (int i = 0; i < 4; ++i) d[20 * n + 16 + i] = static_cast<uint8_t>(off >> (8 * i));
    }
    return d;
  };
  const uint32_t used = static_cast<uint32_t>(good.size());
  std::memset(b.block.get(), 0, b.capacity);
  ASSERT_EQ(ApplySpriteFiles(b, header(2, used, 0x00ab1000), at_address(0x00ab1000)), SpriteLoad::kOk);
  EXPECT_EQ(SpriteBytes(b), good);

  std::vector<uint8_t> outside = good;
  outside[20 + 12] = 0xff;  // entry 1's size runs past the used length
  const std::vector<uint8_t> longer(601, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> h, d;
    SpriteLoad want;
  } cases[] = {
      {"data outside", header(2, used, 0), outside, SpriteLoad::kDamaged},
      {"wrong base", header(2, used, 0x100), good, SpriteLoad::kDamaged},
      {"used beyond the file", header(2, used + 4, 0), good, SpriteLoad::kDamaged},
      {"directory beyond used", header(40, used, 0), good, SpriteLoad::kDamaged},
      {"short header", std::vector<uint8_t>(12, 0), good, SpriteLoad::kDamaged},
      {"larger than the memory", header(2, used, 0), longer, SpriteLoad::kTooLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplySpriteFiles(b, c.h, c.d), c.want) << c.name;
    EXPECT_EQ(SpriteBytes(b), good) << c.name;
    EXPECT_EQ(b.count, 2u) << c.name;
  }
  SpriteBank none;
  EXPECT_EQ(ApplySpriteFiles(none, header(2, used, 0), good), SpriteLoad::kNoMemory);
}

TEST(SpriteFiles, LoadSpriteRefusesWithItsMessage) {
  FilesRun f;
  std::vector<uint8_t> h(16, 0);
  h[0] = 1;
  h[4] = 40;  // one record, 40 bytes used: its offset 0 lies in the directory
  f.Put(f.game + "/BAD.HDR", h);
  f.Put(f.game + "/BAD.DAT", std::vector<uint8_t>(40, 0));
  ASSERT_TRUE(
      f.Start("sprite_alloc 100\n"
              "load_sprite \"BAD.HDR\", \"BAD.DAT\"\n"
              "let v[1], 1\n"))
      << f.r.error;
  f.Run();
  EXPECT_TRUE(f.r.Stopped());
  EXPECT_EQ(f.r.Var(1), 0);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_NE(f.Box(0).find("BAD.HDR の sprite data が壊れています"), std::string::npos) << f.Box(0);
}

// A pattern set captured from a window and drawn back: SetCopyPat with base
// 0 over zeros leaves 1 where the captured pixels differed from the key.
TEST(CopyPattern, CapturedAndDrawnBack) {
  FilesRun f;
  ASSERT_TRUE(
      f.Start("GetCopyPat 3, 0x107, 5, 2, 1\n"
              "SetCopyPat 4, 0, 5, 3, 2\n"
              "SetCopyPat 2, 0x10, 17, 35, 29\n"
              "let v[1], 1\n"))
      << f.r.error;
  ASSERT_TRUE(f.Make(3, 70, 10, 8) && f.Make(4, 70, 10, 8));
  f.Noise(3, 6);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 70; ++x)
      if ((x + y) % 3 == 0) *f.Px(3, x, y) = 7;
  f.Run(4);
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  ASSERT_EQ(f.r.Var(1), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t want = *f.Px(3, 2 + x, 1 + y) != 7 ? 1 : 0;
      EXPECT_EQ(*f.Px(4, 3 + x, 2 + y), want) << x << "," << y;
    }
  // The other sets are untouched: set 15 keeps the diamonds, clipped at the
  // window's corner to one row of five columns (mask 0, row 0: 0x18).
  const uint8_t corner[5] = {*f.Px(2, 35, 29), *f.Px(2, 36, 29), *f.Px(2, 37, 29), *f.Px(2, 38, 29), *f.Px(2, 39, 29)};
  EXPECT_EQ(std::vector<uint8_t>(corner, corner + 5), (std::vector<uint8_t>{0x10, 0x10, 0x10, 0x11, 0x11}));
  EXPECT_EQ(*f.Px(2, 35, 28), 0);
}

TEST(CopyPattern, NumbersOutsideTheSetsFailWithTheirMessage) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"GetCopyPat 2, 0, 1, 0, 0", "GetCopyPat に失敗しました"},
      {"GetCopyPat 2, 0, 18, 0, 0", "GetCopyPat に失敗しました"},
      {"SetCopyPat 2, 0, 19, 0, 0", "SetCopyPat に失敗しました"},
      {"SetCopyPat 9, 0, 2, 0, 0", "SetCopyPat に失敗しました"},
      {"GetCopyPat 2, 0, 2, 40, 0", "GetCopyPat に失敗しました"},
  };
  for (const Case& c : cases) {
    FilesRun f;
    ASSERT_TRUE(f.Start(std::string(c.line) + "\nlet v[1], 1\n")) << f.r.error;
    f.Run();
    EXPECT_TRUE(f.r.Stopped()) << c.line;
    EXPECT_EQ(f.r.Var(1), 0) << c.line;
    ASSERT_EQ(f.r.BoxCount(), 1u) << c.line;
    EXPECT_NE(f.Box(0).find(c.message), std::string::npos) << f.Box(0);
  }
}

TEST(VarSearch, FindAndListPositive) {
  FilesRun f;
  ASSERT_TRUE(
      f.Start("let v[100], 0\nlet v[101], 5\nlet v[102], -3\nlet v[103], 9\nlet v[104], 1\n"
              "extend02._find_positive v[1], 0, v[100], 5\n"
              "extend02._find_positive v[2], 2, v[100], 5\n"
              "extend02._find_positive v[3], 3, v[100], 5\n"
              "extend02._find_positive v[4], 0, v[100], 0\n"
              "extend02._list_positive 2, v[200], v[100], 5\n"
              "extend02._list_positive 0, v[220], v[100], 4\n"))
      << f.r.error;
  f.Run();
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.Box(0);
  EXPECT_EQ(f.r.Var(1), 101);
  EXPECT_EQ(f.r.Var(2), 104);
  EXPECT_EQ(f.r.Var(3), -1);
  EXPECT_EQ(f.r.Var(4), -1);
  std::vector<int32_t> a, b;
  for (int i = 0; i < 16; ++i) {
    a.push_back(f.r.Var(200 + i));
    b.push_back(f.r.Var(220 + i));
  }
  EXPECT_EQ(a, (std::vector<int32_t>{3, 9, 4, 1, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}));
  EXPECT_EQ(b, (std::vector<int32_t>{1, 5, 3, 9, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0}));
}

TEST(VarSearch, ListStopsAtEightPairsAndUndefinedSubCommandsWarn) {
  FilesRun f;
  ScriptBytes s;
  s.Ins(0x302, {7, 1, 2, 3}).Ins(0x200, Cat({Expr({V(1)}), Expr({C(5)})})).EndOfText();
  ASSERT_TRUE(f.r.LoadBytes(s.b));
  f.Run(2);
  EXPECT_EQ(f.r.Var(1), 5);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.Box(0).rfind("未定義命令です", 0), 0u) << f.Box(0);

  FilesRun g;
  std::string src;
  for (int i = 0; i < 12; ++i) src += "let v[" + std::to_string(300 + i) + "], " + std::to_string(i + 1) + "\n";
  ASSERT_TRUE(g.Start(src + "extend02._list_positive 0, v[400], v[300], 12\n")) << g.r.error;
  g.Run();
  EXPECT_EQ(g.r.Var(400 + 14), 7);
  EXPECT_EQ(g.r.Var(400 + 15), 8);
  EXPECT_EQ(g.r.Var(416), 0);  // nothing beyond the 16
}

}  // namespace
