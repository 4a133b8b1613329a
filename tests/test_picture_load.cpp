// The picture-load commands as scripts use them: loadgrph's choice of reader
// and its messages, the load state in variables, and the 8-bit loads with
// every palette destination.
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "picture_encode.h"
#include "picture_fixture.h"
#include "test_storage_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs a script body against stored picture files. Store them with File and load the script with
// Start before Run. S and At need windows that the script itself creates, so use them only after
// Run.
struct PictureRun : StorageFixture {
  // Window 1: 24-bit memory surface 40 x 30; window 2: 8-bit 40 x 30.
  bool Start(const std::string& body) {
    std::string src =
        "create_window 1, 0, 0, 0, 40, 30, 0, 0\n"
        "set_window_color 1, 24\n"
        "create_window 2, 0, 0, 0, 40, 30, 0, 0\n" +
        body;
    // Loading does not yet execute the create_window lines; they run in Run, after the tables
    // below are initialised.
    if (!r.Load(src)) return false;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    RegisterTransitionModes(e);
    return CreateMainSurface(e, 64, 48) == 1;
  }
  void File(const std::string& name, const Bytes& b) { Put(game + "/" + name, b); }
  Surface& S(int n) { return *e.graphics.windows[n].surface; }
  // A 24-bit pixel comes back with blue in the low byte and red in the high one, so bytes 30 20 10
  // read as 0x102030; an 8-bit pixel comes back as its bare index. Coordinates are not
  // range-checked.
  uint32_t At(int n, int x, int y) {
    Surface& s = S(n);
    const uint8_t* p = s.pixels.get() + static_cast<size_t>(y) * s.stride + x * (s.depth / 8);
    return s.depth == 24 ? p[0] | p[1] << 8 | p[2] << 16 : p[0];
  }
  void Run() { r.Steps(3); }
};

// A failed encode is only recorded by EXPECT, so the caller goes on with whatever b holds.
Bytes Bmp24(const Picture& p) {
  Bytes b;
  std::string why;
  EXPECT_TRUE(EncodeBmp(p, 24, &b, &why)) << why;
  return b;
}

Bytes Pt1(const Picture& p, int version, int32_t x = 0, int32_t y = 0, int64_t key = -1) {
  EncodeOptions o;
  o.pt1_version = version;
  o.x = x;
  o.y = y;
  o.key = key;
  Bytes b;
  std::string why;
  EXPECT_TRUE(EncodePt1(p, o, &b, &why)) << why;
  return b;
}

// Packs a source pixel the way PictureRun::At does, so the two compare directly; rows are width *
// 3 bytes with no padding.
uint32_t PixelOf(const Picture& p, int x, int y) {
  const uint8_t* s = &p.bgr[(y * p.width + x) * 3];
  return s[0] | s[1] << 8 | s[2] << 16;
}

TEST(PictureLoad, LoadgrphDrawsBmpAndPt1AndReportsTheLoadState) {
  // A BMP wider than the room right of x is cut there; the width reported
  // is still the whole picture's.
  PictureRun f;
  Picture bmp = TestPicture(30, 10, false, 0, 2);
  f.File("WIDE.BMP", Bmp24(bmp));
  Picture pt = TestPicture(8, 6, false, 0, 3);
  // The stored name and the two names in the script differ in case, so the lookup has to ignore
  // it.
  f.File("Placed.pt1", Pt1(pt, 2, 10, 20));
  ASSERT_TRUE(
      f.Start("loadgrph 1, -1, 0, 25, 3, \"wide.bmp\", v[1], v[2], v[3], v[4]\n"
              "loadgrph 1, -2, 1, 5, 2, \"PLACED.PT1\", v[5], v[6], v[7], v[8]\n"
              "loadgrph 1, -2, -1, 0, 0, \"placed.PT1\"\n"))
      << f.r.error;
  f.Run();
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  EXPECT_EQ(f.r.Var(1), 25);
  EXPECT_EQ(f.r.Var(2), 3);
  EXPECT_EQ(f.r.Var(3), 30);
  EXPECT_EQ(f.r.Var(4), 10);
  // The window is 40 wide, so from x 25 only the first 15 of the picture's 30 columns fit.
  for (int x = 25; x < 40; ++x) EXPECT_EQ(f.At(1, x, 3), PixelOf(bmp, x - 25, 0)) << x;
  // Placement 1: stored (10, 20) plus the script's (5, 2).
  EXPECT_EQ(f.r.Var(5), 15);
  EXPECT_EQ(f.r.Var(6), 22);
  EXPECT_EQ(f.r.Var(7), 8);
  EXPECT_EQ(f.r.Var(8), 6);
  // The 8 x 6 picture starts at (15, 22), which puts its last pixel (7, 5) at (22, 27).
  EXPECT_EQ(f.At(1, 22, 27), PixelOf(pt, 7, 5));
  // Placement -1: the stored position, over the picture before.
  EXPECT_EQ(f.At(1, 10, 20), PixelOf(pt, 0, 0));
  // The second load put pixel (0, 0) here; the third, starting at (10, 20), replaces it with its
  // pixel (5, 2).
  EXPECT_EQ(f.At(1, 15, 22), PixelOf(pt, 5, 2));
  // The name is kept as the last command spelled it, not as the file is stored.
  EXPECT_STREQ(f.e.graphics.pictures.name_grph24b, "placed.PT1");
}

TEST(PictureLoad, LoadgrphChoosesTheReaderByNameAndContent) {
  Picture pt = TestPicture(4, 4, false, 0, 4);
  struct Case {
    const char* name;
    bool stops;
    const char* box;  // expected box text before " (TEST.SO4)", or null for none
  } cases[] = {
      {"a.bmp", false, nullptr},  // PT1 content under a .bmp name
      {"a.PT1", false, nullptr},
      {"a", true, nullptr},      // no "." : JPEG, whose failure has no message
      {"a.JPG", true, nullptr},  // JPEG in any case
      {"a.jpeg", true, "a.jpeg をロードすることは出来ません(命令:loadgrph)"},
      {"a.png", true, "a.png をロードすることは出来ません(命令:loadgrph)"},
  };
  for (const Case& c : cases) {
    PictureRun f;
    // The content is the same valid PT1 in each case, so only the name can change the outcome.
    f.File(c.name, Pt1(pt, 0));
    ASSERT_TRUE(f.Start(std::string("loadgrph 1, -2, 0, 0, 0, \"") + c.name + "\"\nlet v[9], 1\n")) << f.r.error;
    f.Run();
    // The let after the load is the witness: it must not have run if the load stopped the script.
    EXPECT_EQ(f.r.Stopped() && f.r.Var(9) != 1, c.stops) << c.name;
    if (c.box) {
      ASSERT_EQ(f.r.BoxCount(), 1u) << c.name;
      EXPECT_EQ(f.r.BoxText(0), std::string(c.box) + " (TEST.SO4)");
    } else {
      EXPECT_EQ(f.r.BoxCount(), 0u) << c.name << ": " << f.r.BoxText(0);
    }
    if (!c.stops) {
      EXPECT_EQ(f.r.Var(9), 1) << c.name;
      EXPECT_EQ(f.At(1, 3, 3), PixelOf(pt, 3, 3)) << c.name;
    }
  }
}

TEST(PictureLoad, LoadgrphMessages) {
  Picture p = TestPicture(4, 4, false);
  Bytes good = Bmp24(p);
  Bytes compressed = good;
  // Byte 30 is the low byte of the BMP header's compression field, and byte 28 below that of its
  // bit count.
  compressed[30] = 1;
  Bytes deep = good;
  deep[28] = 16;
  Bytes damaged = good;
  // Four 24-bit pixels make 12 bytes, a row without padding, so the byte cut off belongs to a
  // pixel.
  damaged.resize(good.size() - 1);
  Bytes version3 = Pt1(p, 0);
  // The version is the first byte. Unlike the BMP failures, a wrong one shows its message and lets
  // the script go on.
  version3[0] = 3;
  struct Case {
    const char* what;
    Bytes file;  // empty: no file at all
    bool stops;
    const char* box;
  } cases[] = {
      {"compressed", compressed, true, "x.bmpが 圧縮されています (TEST.SO4)"},
      {"16 bits", deep, true,
       "x.bmp は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph) (TEST.SO4)"},
      {"damaged", damaged, true, "x.bmp の画像が壊れています (TEST.SO4)"},
      {"pt1 version 3", version3, false, "x.bmp の .pt1 version が違います (TEST.SO4)"},
  };
  for (const Case& c : cases) {
    PictureRun f;
    f.File("x.bmp", c.file);
    ASSERT_TRUE(f.Start("loadgrph 1, -1, 0, 0, 0, \"x.bmp\"\nlet v[9], 1\n")) << f.r.error;
    f.Run();
    EXPECT_EQ(f.r.Var(9) != 1, c.stops) << c.what;
    // More boxes may follow; only the first is compared.
    ASSERT_GE(f.r.BoxCount(), 1u) << c.what;
    EXPECT_EQ(f.r.BoxText(0), c.box) << c.what;
  }
  // A missing file: the file layer's message, then the stop.
  PictureRun f;
  ASSERT_TRUE(f.Start("loadgrph 1, -1, 0, 0, 0, \"none.bmp\"\nlet v[9], 1\n")) << f.r.error;
  f.Run();
  EXPECT_TRUE(f.r.Stopped());
  EXPECT_NE(f.r.Var(9), 1);
  EXPECT_GE(f.r.BoxCount(), 1u);
}

TEST(PictureLoad, LoadgrphOnAn8BitWindowDrawsNothing) {
  PictureRun f;
  f.File("a.bmp", Bmp24(TestPicture(4, 4, false)));
  ASSERT_TRUE(f.Start("loadgrph 2, -1, 0, 0, 0, \"a.bmp\"\nlet v[9], 1\n")) << f.r.error;
  std::string log = f.root + "/log.txt";
  ASSERT_TRUE(LogOpenFile(f.e.log, log));
  f.Run();
  LogClose(f.e.log);
  EXPECT_EQ(f.r.Var(9), 1);
  EXPECT_EQ(f.r.BoxCount(), 0u);
  // Walks the 4 x 4 area the picture would have covered.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.At(2, i % 4, i / 4), 0u);
  EXPECT_NE(f.Get(log).find("window 2 has no 24-bit surface; a.bmp not drawn"), std::string::npos) << f.Get(log);
}

TEST(PictureLoad, LoadgrphChannelMode) {
  PictureRun f;
  Picture grey = TestPicture(4, 2, false, 0, 6);
  // With green and red copied from blue, the expected value is the same whichever channel of the
  // picture is read.
  for (size_t i = 0; i < grey.bgr.size(); i += 3) grey.bgr[i + 1] = grey.bgr[i + 2] = grey.bgr[i];
  f.File("g.pt1", Pt1(grey, 1));
  ASSERT_TRUE(
      f.Start("cls_rgb 0, 0x102030, 1, 0, 0, 40, 30\n"
              "loadgrph 1, -1, 0, 0, 0, \"g.pt1\", v[1], v[2], v[3], v[4], 4\n"))
      << f.r.error;
  f.Run();
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  // (10, 10) lies outside the 4 x 2 picture, so it still shows the fill.
  uint32_t bg = f.At(1, 10, 10);
  // Only the red byte may change: grey 0x80 over a background of 0x102030 gives 0x802030.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(f.At(1, x, 0), (bg & 0x00ffff) | (PixelOf(grey, x, 0) & 0xff0000)) << x;
}

Picture Indexed(int w, int h, int colours) {
  Picture p = TestPicture(w, h, true, colours, 8);
  // Fixes the first pixel, so tests know that it reads 5 without an offset and 21 with an offset
  // of 16; colours must therefore be more than 5.
  p.index[0] = 5;
  return p;
}

TEST(PictureLoad, Grph256PaletteModesAndOffset) {
  Picture p = Indexed(16, 4, 32);
  Bytes g;
  std::string why;
  ASSERT_TRUE(EncodeGrph256(p, {}, &g, &why)) << why;
  struct Case {
    const char* what;
    const char* line;
    int var_base;   // first variable receiving entry 0, or -1
    int global_at;  // global index of entry 0, or -1
    int applies;
  } cases[] = {
      {"nowhere", "load_grph256_offset 2, -2, 0, 0, 0, -2, v[100], 16, \"p.g\"", -1, -1, 0},
      {"variables", "load_grph256_offset 2, -2, 0, 0, 0, 0, v[100], 16, \"p.g\"", 116, -1, 0},
      {"variables from the base", "load_grph256_offset 2, -2, 0, 0, 0, -4, v[100], 16, \"p.g\"", 100, -1, 0},
      {"global, rebuilt only", "load_grph256_offset 2, -2, 0, 0, 0, -3, v[100], 16, \"p.g\"", -1, 16, 0},
      {"global, applied", "load_grph256_offset 2, -2, 0, 0, 0, 1, v[100], 16, \"p.g\"", -1, 16, 1},
      {"no offset", "load_grph256 2, -2, 0, 0, 0, 0, v[100], \"p.g\"", 100, -1, 0},
  };
  for (const Case& c : cases) {
    PictureRun f;
    f.File("p.g", g);
    ASSERT_TRUE(f.Start(std::string(c.line) + "\n")) << f.r.error;
    // The marker in the top byte has to survive, since a load into variables replaces only the low
    // 24 bits. Both possible places of entry 0 are marked: v[100], and v[116] when the offset of
    // 16 counts.
    f.r.SetVar(116, 0x7f000000);
    f.r.SetVar(100, 0x7f000000);
    uint32_t base_before[256];
    std::memcpy(base_before, f.e.graphics.palette.base, sizeof base_before);
    uint64_t applies = f.e.graphics.palette.apply_count;
    f.Run();
    ASSERT_EQ(f.r.BoxCount(), 0u) << c.what << ": " << f.r.BoxText(0);
    // The offset shifts the pixels wherever the palette goes, even when it goes nowhere.
    bool shifted = std::string(c.line).find("_offset") != std::string::npos;
    EXPECT_EQ(f.At(2, 0, 0), shifted ? 21u : 5u) << c.what;
    // Mode -3 changes the global palette without applying it, so the count tells it from mode 1.
    EXPECT_EQ(f.e.graphics.palette.apply_count - applies, uint64_t(c.applies)) << c.what;
    if (c.var_base >= 0) {
      // Variables hold red and blue the other way round from palette entries.
      EXPECT_EQ(uint32_t(f.r.Var(c.var_base)), 0x7f000000u | SwapRedBlue(p.palette[0])) << c.what;
      EXPECT_EQ(uint32_t(f.r.Var(c.var_base + 5)), SwapRedBlue(p.palette[5])) << c.what;
    }
    // Entry 5 lands at 16 + 5 = 21, the index its pixels were shifted to, so they keep their
    // colour.
    if (c.global_at >= 0) {
      EXPECT_EQ(f.e.graphics.palette.base[c.global_at + 5], p.palette[5]) << c.what;
      EXPECT_EQ(f.e.graphics.palette.base[c.global_at + 31], p.palette[31]) << c.what;
    } else {
      EXPECT_EQ(std::memcmp(base_before, f.e.graphics.palette.base, sizeof base_before), 0) << c.what;
    }
  }
}

TEST(PictureLoad, PaletteOffsetsWrapAndVariablesStayInTheTable) {
  // Offset 240: entry 20 goes to global index 4.
  Picture p = Indexed(16, 2, 32);
  Bytes g;
  std::string why;
  ASSERT_TRUE(EncodeGrph256(p, {}, &g, &why)) << why;
  PictureRun f;
  f.File("p.g", g);
  ASSERT_TRUE(f.Start("load_grph256_offset 2, -2, 0, 0, 0, 1, v[0], 240, \"p.g\"\n")) << f.r.error;
  f.Run();
  EXPECT_EQ(f.e.graphics.palette.base[4], p.palette[20]);
  // Pixel 5 becomes 245 and does not wrap; palette entries do so from entry 16 on.
  EXPECT_EQ(f.At(2, 0, 0), uint32_t((5 + 240) & 255));

  // Variables past the end of the table fault; nothing is written past it.
  PictureRun v;
  v.File("p.g", g);
  // Thirty-two colours from v[7990] would reach v[8021].
  ASSERT_TRUE(v.Start("load_grph256 2, -2, 0, 0, 0, 0, v[7990], \"p.g\"\nlet v[9], 1\n")) << v.r.error;
  v.r.extra_vars = 0;
  v.Run();
  EXPECT_TRUE(v.r.Stopped());
  EXPECT_NE(v.r.Var(9), 1);
  EXPECT_EQ(v.r.BoxCount(), 1u);
}

TEST(PictureLoad, Grph16PositionUnitsTransparencyAndPalette) {
  Picture p = Indexed(16, 3, 16);
  // Repeats the low four bits of each channel, 0x3A becoming 0xAA, so that a palette stored with
  // four bits a channel comes back exact.
  for (uint32_t& c : p.palette) c = (c & 0x0f0f0f) * 17;
  p.index[1] = 7;
  EncodeOptions o;
  o.x = 24;  // 3 units of 8 pixels
  o.y = 2;
  o.key = 7;
  Bytes g;
  std::string why;
  ASSERT_TRUE(EncodeGrph16(p, o, &g, &why)) << why;
  PictureRun f;
  f.File("p.g16", g);
  ASSERT_TRUE(
      f.Start("cls 0, 0xEE, 2, 0, 0, 40, 30\n"
              "load_grph16 2, -1, -1, 0, 0, 1, v[0], 16, \"p.g16\"\n"))
      << f.r.error;
  f.Run();
  ASSERT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  // The shifted pixels lie in 16..31, so none can be mistaken for the 0xEE fill.
  EXPECT_EQ(f.At(2, 24, 2), 21u);    // 5 + 16, at pixel x 24
  EXPECT_EQ(f.At(2, 25, 2), 0xEEu);  // colour 7 is transparent
  EXPECT_EQ(f.At(2, 23, 2), 0xEEu);
  EXPECT_EQ(f.e.graphics.palette.base[16 + 3], p.palette[3]);
  EXPECT_STREQ(f.e.graphics.pictures.name_grph16, "p.g16");
}

TEST(PictureLoad, Bmp8IntoAn8BitWindow) {
  Picture p = Indexed(30, 5, 40);
  Bytes b;
  std::string why;
  ASSERT_TRUE(EncodeBmp(p, 8, &b, &why)) << why;
  PictureRun f;
  f.File("p.bmp", b);
  f.File("deep.bmp", Bmp24(TestPicture(4, 4, false)));
  // Key, placement, x and y do not apply to BMP files.
  ASSERT_TRUE(
      f.Start("load_grph256_offset 2, 5, 1, 7, 7, 1, v[0], 16, \"p.bmp\"\n"
              "load_grph256 2, -1, 0, 0, 0, -2, v[0], \"deep.bmp\"\nlet v[9], 1\n"))
      << f.r.error;
  f.Run();
  // Had the key applied, pixel 0, which is 5, would be missing; had the offset applied, it would
  // be 21. BMP rows are padded to four bytes, 30 to 32 here, so a reader that ignored this would
  // slip two pixels a row.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(f.At(2, x, y), p.index[y * 30 + x]);
  EXPECT_EQ(f.e.graphics.palette.base[39], p.palette[39]);  // no offset for BMP palettes
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.r.BoxText(0), ".bmp file が 8bit color 以外です (TEST.SO4)");
  EXPECT_NE(f.r.Var(9), 1);
  // The name is recorded even though the file was refused.
  EXPECT_STREQ(f.e.graphics.pictures.name_grph256, "deep.bmp");
}

}  // namespace
