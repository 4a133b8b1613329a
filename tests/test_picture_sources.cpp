// loadgrph through the JPEG decoder and the plug-ins: what is drawn, the
// load state, and the failures that stop the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/jpeg.h"
#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "test_jpeg_fixture.h"
#include "test_storage_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs short scripts with loadgrph on a 24-bit surface and compares the pixels, the result
// variables and the way the run ended. Picture and plug-in files go into the game directory with
// Put, Start loads the script and sets up the graphics state, and Run then takes three steps. Each
// script ends by setting v[9] to 1, so Finished is false when a load stopped the program on the
// way. At is of use only after Run, because the script itself creates window 1.
struct SourceRun : StorageFixture {
  // Window 1: a 24-bit memory surface of 40 x 30.
  bool Start(const std::string& body) {
    if (!r.Load("create_window 1, 0, 0, 0, 40, 30, 0, 0\nset_window_color 1, 24\n" + body)) return false;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    RegisterTransitionModes(e);
    return CreateMainSurface(e, 64, 48) == 1;
  }
  // Packs the three bytes of a pixel with the first as the lowest. Blue is stored first, so red
  // 10, green 20, blue 30 lies in memory as 30, 20, 10 and reads as 0x0A141E.
  uint32_t At(int x, int y) {
    Surface& s = *e.graphics.windows[1].surface;
    const uint8_t* p = s.pixels.get() + static_cast<size_t>(y) * s.stride + x * 3;
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  void Run() { r.Steps(3); }
  bool Finished() { return r.Var(9) == 1; }
};

TEST(PictureSources, LoadgrphDrawsAJpegAsTheDecoderComputesIt) {
  if (!jpeg_fixture::HaveCjpeg()) GTEST_SKIP() << "cjpeg is not installed";
  SourceRun f;
  const Bytes jpg = jpeg_fixture::Cjpeg(jpeg_fixture::SyntheticPnm(16, 12, false), "-sample 2x2");
  ASSERT_FALSE(jpg.empty());
  // The stored name differs in case from the "scene.jpg" of the script, so the lookup must ignore
  // case. The copy without an extension can be drawn only if the format is not taken from the
  // name.
  f.Put(f.game + "/Scene.JPG", jpg);
  f.Put(f.game + "/SCENE", jpg);
  ASSERT_TRUE(
      f.Start("loadgrph 1, -1, 0, 3, 2, \"scene.jpg\", v[1], v[2], v[3], v[4]\n"
              "loadgrph 1, -1, 0, 20, 10, \"scene\"\nlet v[9], 1\n"))
      << f.r.error;
  f.Run();
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  ASSERT_TRUE(f.Finished());
  EXPECT_EQ(f.r.Var(3), 16);
  EXPECT_EQ(f.r.Var(4), 12);
  JpegBitmap bm;
  ASSERT_EQ(JpegDecode(jpg, &bm), kJpegOk);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      // The decoder's rows run bottom-up: picture row 0 is bitmap row 11 of 12, while At counts
      // rows from the top.
      const uint8_t* p = bm.Bits() + bm.stride * static_cast<size_t>(11 - y) + 3 * x;
      const uint32_t want = p[0] | p[1] << 8 | p[2] << 16;
      ASSERT_EQ(f.At(3 + x, 2 + y), want) << x << "," << y;
      ASSERT_EQ(f.At(20 + x, 10 + y), want) << "no extension: " << x << "," << y;
    }
}

TEST(PictureSources, AJpegTheDecoderRefusesStopsWithoutABox) {
  if (!jpeg_fixture::HaveCjpeg()) GTEST_SKIP() << "cjpeg is not installed";
  SourceRun f;
  f.Put(f.game + "/p.jpg", jpeg_fixture::Cjpeg(jpeg_fixture::SyntheticPnm(16, 16, false), "-progressive"));
  ASSERT_TRUE(f.Start("loadgrph 1, -1, 0, 0, 0, \"p.jpg\"\nlet v[9], 1\n")) << f.r.error;
  f.Run();
  // Stopped without a box and without v[9] tells a silent stop from both an error message and a
  // skipped command.
  EXPECT_TRUE(f.r.Stopped());
  EXPECT_FALSE(f.Finished());
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
}

TEST(PictureSources, LoadgrphThroughThePlugins) {
  const std::string qpx = std::string(QELBO_BINARY_DIR) + "/plugins/qpx.spi.so";
  SourceRun f;
  // The .spi files hold just two bytes; the qpx code comes from the .so copied beside its .spi.
  // ifgif.spi gets no such library, yet PIC.GIF still has to load.
  f.Put(f.game + "/ifgif.spi", std::string("MZ"));
  f.Put(f.game + "/qpx.spi", std::string("MZ"));
  std::filesystem::copy_file(qpx, f.game + "/qpx.spi.so");
  std::filesystem::copy_file(std::string(QELBO_SOURCE_DIR) + "/tests/data/plugins/pic.gif", f.game + "/pic.gif");
  // A 2 x 1 QPX of 24 bits: red (10, 20, 30) then (40, 50, 60).
  f.Put(f.game + "/two.qpx", Bytes{'Q', 'P', 'X', '1', 2, 0, 1, 0, 24, 10, 20, 30, 40, 50, 60});
  ASSERT_TRUE(
      f.Start("_load_plugins\n"
              "loadgrph 1, -1, 1, 5, 6, \"two.qpx\", v[1], v[2], v[3], v[4]\n"
              "loadgrph 1, -1, 0, 0, 10, \"PIC.GIF\", v[5], v[6], v[7], v[8]\n"
              "let v[9], 1\n"))
      << f.r.error;
  f.Run();
  EXPECT_EQ(f.r.BoxCount(), 0u) << f.r.BoxText(0);
  ASSERT_TRUE(f.Finished());
  // The placement operand has no effect on plug-in pictures.
  EXPECT_EQ(f.r.Var(1), 5);
  EXPECT_EQ(f.r.Var(2), 6);
  EXPECT_EQ(f.r.Var(3), 2);
  EXPECT_EQ(f.r.Var(4), 1);
  EXPECT_EQ(f.At(5, 6), 0x0A141Eu);
  EXPECT_EQ(f.At(6, 6), 0x28323Cu);
  EXPECT_EQ(f.r.Var(7), 6);
  EXPECT_EQ(f.r.Var(8), 4);
}

TEST(PictureSources, APluginPictureOfAnotherDepthStopsWithItsMessage) {
  SourceRun f;
  f.Put(f.game + "/qpx.spi", std::string("MZ"));
  std::filesystem::copy_file(std::string(QELBO_BINARY_DIR) + "/plugins/qpx.spi.so", f.game + "/qpx.spi.so");
  // Width 1 and height 1 are two bytes each, low byte first; the 32 after them is the depth that
  // must be refused.
  f.Put(f.game + "/deep.qpx", Bytes{'Q', 'P', 'X', '1', 1, 0, 1, 0, 32, 1, 2, 3, 4});
  ASSERT_TRUE(f.Start("_load_plugins\nloadgrph 1, -1, 0, 0, 0, \"deep.qpx\"\nlet v[9], 1\n")) << f.r.error;
  f.Run();
  EXPECT_FALSE(f.Finished());
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.r.BoxText(0),
            "deep.qpx は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph) (TEST.SO4)");
}

}  // namespace
