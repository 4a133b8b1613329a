// Picture plug-ins: the table built from the game folder's "*.spi" files,
// slot order, the built-in decoders, the example native plug-in (QPX), the
// messages, and the checks of what a plug-in hands over.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "formats/plugin_dib.h"
#include "platform/png_writer.h"
#include "storage/plugins.h"
#include "test_storage_fixture.h"

namespace {

// Exercises the path from "*.spi" file names to a decoded bitmap: LoadPlugins fills the slot
// table, LoadPluginPicture offers a file to the slots in order, and the outcome is a
// device-independent bitmap (DIB) or one message box. Small builders make picture files in memory
// with colours computed from x and y, so the decoded pixels can be checked by formula. A stub
// ".spi" stands for the built-in decoders, a copied shared object beside it for native code, and
// Probe is a slot placed in the table by hand. The table must be filled before a picture is
// loaded.
const std::string kQpxPlugin = std::string(QELBO_BINARY_DIR) + "/plugins/qpx.spi.so";

using Bytes = std::vector<uint8_t>;

// Nine header bytes (magic, width and height low byte first, depth), then a palette at depth 8,
// then unpadded rows from the top down. Colours go in as red, green, blue, the reverse of the
// order Pixel24 returns.
Bytes Qpx(int w, int h, int depth) {
  Bytes b{'Q',
          'P',
          'X',
          '1',
          static_cast<uint8_t>(w),
          static_cast<uint8_t>(w >> 8),
          static_cast<uint8_t>(h),
          static_cast<uint8_t>(h >> 8),
          static_cast<uint8_t>(depth)};
  if (depth == 8)
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (depth == 8) {
        b.push_back(static_cast<uint8_t>(x + 10 * y));
      } else {
        b.insert(b.end(), {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 30), 99});
        if (depth == 32) b.push_back(255);
      }
    }
  return b;
}

// The top byte is widened before its shift because a value of 0x80 or more would not fit in a
// signed int after moving up 24 bits.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Pixel (x, y) of a bottom-up 24-bit DIB as blue, green, red.
std::array<uint8_t, 3> Pixel24(const PluginPicture& p, int x, int y) {
  // Width and height sit at offsets 4 and 8 of the info header, and the height must be positive
  // here. Rows are padded to 4 bytes: in a 5 x 3 picture a row takes 16, so pixel (1, 0) starts at
  // 16 * 2 + 3 = 35.
  const int w = static_cast<int>(Le32(p.Info().data() + 4)), h = static_cast<int>(Le32(p.Info().data() + 8));
  const uint8_t* px = p.Bits().data() + DibRowBytes(w, 24) * static_cast<size_t>(h - 1 - y) + 3 * x;
  return {px[0], px[1], px[2]};
}

struct PluginFixture : StorageFixture {
  // The content is deliberately not loadable, so what such a file contributes is its name.
  void Spi(const std::string& name) { Put(game + "/" + name, std::string("MZ not for this system")); }
  // Copies the real example library under the wanted name, so one binary can serve several slots.
  void Native(const std::string& dir, const std::string& name) {
    std::filesystem::copy_file(kQpxPlugin, dir + "/" + name, std::filesystem::copy_options::overwrite_existing);
  }
  bool Load(const char* name, PluginPicture* out) { return LoadPluginPicture(e, name, out); }
};

// LoadPlugins is never called here, so the "ifpng.spi" in the folder has no slot and the load ends
// in the message box.
TEST(Plugins, NothingIsReadBeforeTheScriptAsks) {
  PluginFixture f;
  f.Spi("ifpng.spi");
  f.Put(f.game + "/pic.png", std::string("\x89PNG\r\n\x1a\n", 8));
  PluginPicture p;
  EXPECT_FALSE(f.Load("pic.png", &p));
  EXPECT_EQ(f.Box(0), "pic.png をロードすることは出来ません(命令:loadgrph) (TEST.SO4)");
}

TEST(Plugins, GrphLibSubCommand36LoadsThem) {
  PluginFixture f;
  f.Spi("ifpng.spi");
  f.Spi("ifgif.spi");
  ASSERT_TRUE(f.r.Load(R"(
    _tone_copy 0, 0, 0, 0, 0, 0, 0, 0, 0
    label v[1] = v[1] + 1
    _load_plugins
    label v[1] = v[1] + 1
  )")) << f.r.error;
  f.r.Steps(2);
  EXPECT_EQ(f.r.Var(1), 2) << "the other sub-command is skipped, not refused";
  EXPECT_EQ(f.e.storage.plugins.count, 2);
  ASSERT_EQ(f.e.storage.plugins.slots.size(), 2u);
  // "ifgif.spi" was written second but comes first, so slot order does not follow the order of
  // creation.
  EXPECT_EQ(f.e.storage.plugins.slots[0].file, "ifgif.spi");
  EXPECT_EQ(f.host.boxes.size(), 0u);
}

// Four names count: A.spi, b.spi, c.SPI and e.spi. Only three get slots, because c.SPI has a
// companion library that fails to load. The count therefore covers the files found, not the usable
// slots.
TEST(Plugins, TheTableHoldsTheSpiFilesInListingOrder) {
  PluginFixture f;
  for (const char* n : {"b.spi", "A.spi", "c.SPI", "e.spi", "notes.txt", "x.spi.so"}) f.Spi(n);
  std::filesystem::create_directories(f.game + "/d.spi");  // a directory is not a plug-in
  f.Native(f.game, "b.spi.so");
  f.Put(f.game + "/c.SPI.so", std::string("not a shared object"));  // does not load: skipped
  // The empty file is replaced by the real library on the next line, which copy_file permits only
  // because Native passes overwrite_existing.
  f.Put(f.root + "/plug/E.SPI.SO", std::string());
  f.Native(f.root + "/plug", "E.SPI.SO");
  f.e.storage.plugin_dir = f.root + "/plug";
  LoadPlugins(f.e);
  // A reference, so the checks after the reload and after FreePlugins see the table as it then
  // stands.
  const PluginTable& t = f.e.storage.plugins;
  EXPECT_EQ(t.count, 4);
  ASSERT_EQ(t.slots.size(), 3u);
  EXPECT_EQ(t.slots[0].file, "A.spi");
  // An empty module path marks a slot with no native library beside it.
  EXPECT_TRUE(t.slots[0].module_path.empty());
  EXPECT_EQ(t.slots[1].file, "b.spi");
  EXPECT_EQ(t.slots[1].module_path, std::filesystem::absolute(f.game + "/b.spi.so").string());
  EXPECT_EQ(t.slots[2].file, "e.spi");
  // The library is found in plugin_dir rather than the game folder, and although its name differs
  // in case from "e.spi".
  EXPECT_EQ(t.slots[2].module_path, std::filesystem::absolute(f.root + "/plug/E.SPI.SO").string());
  EXPECT_EQ(f.host.boxes.size(), 0u) << "a plug-in that does not load is skipped silently";

  // Loading again replaces the table; freeing empties it.
  std::filesystem::remove(f.game + "/A.spi");
  LoadPlugins(f.e);
  // With A.spi gone, b, c and e are counted and b and e have slots; old entries must not pile up.
  EXPECT_EQ(t.count, 3);
  EXPECT_EQ(t.slots.size(), 2u);
  FreePlugins(f.e);
  EXPECT_EQ(t.count, 0);
  EXPECT_TRUE(t.slots.empty());
}

TEST(Plugins, APngThroughTheBuiltInDecoders) {
  PluginFixture f;
  f.Spi("ifpng.spi");
  // Five pixels of 3 bytes make 15, padded to a stride of 16.
  const int w = 5, h = 3, stride = 16;
  uint8_t bgr[stride * h] = {};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bgr[y * stride + 3 * x] = static_cast<uint8_t>(10 * x);
      bgr[y * stride + 3 * x + 1] = static_cast<uint8_t>(50 * y);
      bgr[y * stride + 3 * x + 2] = 200;
    }
  std::string why;
  ASSERT_TRUE(WritePng(f.game + "/PIC.png", bgr, w, h, stride, &why)) << why;
  f.Put(f.game + "/pic.xyz", std::string(3000, 'z'));
  LoadPlugins(f.e);
  PluginPicture p;
  // The file on disk is PIC.png, so the lookup has to ignore case.
  ASSERT_TRUE(f.Load("pic.PNG", &p)) << f.Box(0);
  EXPECT_EQ(p.slot, 0);
  EXPECT_EQ(Le32(p.Info().data() + 4), 5u);
  EXPECT_EQ(Le32(p.Info().data() + 8), 3u);
  // Offset 14 holds the low byte of the bits per pixel.
  EXPECT_EQ(p.Info()[14], 24);
  EXPECT_EQ(CheckPluginDib(p.Info(), p.Bits()), PluginDibCheck::kOk);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::array<uint8_t, 3> want = {bgr[y * stride + 3 * x], bgr[y * stride + 3 * x + 1], 200};
      EXPECT_EQ(Pixel24(p, x, y), want) << x << "," << y;
    }
  // Not a picture the built-in decoders know.
  EXPECT_FALSE(f.Load("pic.xyz", &p));
  // Box 0 is the first box shown, which also proves that the successful load before it raised
  // none.
  EXPECT_EQ(f.Box(0), "pic.xyz をロードすることは出来ません(命令:loadgrph) (TEST.SO4)");
}

// Small files written by ImageMagick: each decodes to 6 x 4 pixels, indexed
// pictures with their colour table.
TEST(Plugins, OtherFormatsThroughTheBuiltInDecoders) {
  const std::pair<const char*, int> cases[] = {{"indexed.png", 8}, {"pic.gif", 8}, {"pic.tiff", 24}, {"pic.webp", 24}};
  PluginFixture f;
  f.Spi("ifall.spi");
  for (auto [name, depth] : cases)
    std::filesystem::copy_file(std::string(QELBO_SOURCE_DIR) + "/tests/data/plugins/" + name, f.game + "/" + name);
  LoadPlugins(f.e);
  for (auto [name, depth] : cases) {
    PluginPicture p;
    ASSERT_TRUE(f.Load(name, &p)) << name << ": " << f.Box(0);
    EXPECT_EQ(Le32(p.Info().data() + 4), 6u) << name;
    EXPECT_EQ(Le32(p.Info().data() + 8), 4u) << name;
    EXPECT_EQ(p.Info()[14], depth) << name;
  }
  EXPECT_EQ(f.host.boxes.size(), 0u);
}

// Pictures built by hand in the formats stb_image reads: 6 x 4 pixels whose
// colour at (x, y) is red 40x, green 60y, blue 200 (16-bit samples keep their
// top byte; alpha is dropped).
uint8_t Red(int x) { return static_cast<uint8_t>(40 * x); }
// The largest results are Red(5) = 200 and Green(3) = 180, so no colour wraps in its byte.
uint8_t Green(int y) { return static_cast<uint8_t>(60 * y); }

// Type 2 is raw colour, 10 run-length coded and 1 colour-mapped. The last header byte, 0x20, puts
// the origin at the top left, matching rows written from y = 0. Type 10 rows carry four bytes a
// pixel, so they decode only with a bpp of 32.
Bytes Tga(uint8_t type, uint8_t bpp, bool colour_map) {
  Bytes b = {0, static_cast<uint8_t>(colour_map), type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 4, 0, bpp, 0x20};
  if (colour_map) {
    b[5] = 24;  // 24 entries of 24 bits
    b[7] = 24;
    // Each pixel has its own entry: entry 8 is the colour of (2, 1), and the pixel loop writes 6 *
    // 1 + 2 = 8 there.
    for (int i = 0; i < 24; ++i) b.insert(b.end(), {200, Green(i / 6), Red(i % 6)});
  }
  for (int y = 0; y < 4; ++y) {
    if (type == 10) {
      // One run of the first pixel, then the rest of the row raw.
      b.insert(b.end(), {0x80, 200, Green(y), Red(0), 9});
      // A raw packet stores its length less one, so 4 announces five pixels; with the run of one
      // before it the row has six.
      b.push_back(4);
      for (int x = 1; x < 6; ++x) b.insert(b.end(), {200, Green(y), Red(x), 9});
      continue;
    }
    for (int x = 0; x < 6; ++x) {
      if (colour_map) {
        b.push_back(static_cast<uint8_t>(6 * y + x));
      } else {
        b.insert(b.end(), {200, Green(y), Red(x)});
        // Alpha 0 would blank the picture if it were applied, so matching colours show that it is
        // ignored.
        if (bpp == 32) b.push_back(0);
      }
    }
  }
  return b;
}

Bytes Ppm() {
  const std::string head = "P6\n6 4\n255\n";
  Bytes b(head.begin(), head.end());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) b.insert(b.end(), {Red(x), Green(y), 200});
  return b;
}

// Grey of 8 bits, level 10x + 50y; with 16 bits a sample (the top byte the
// level) it is refused.
Bytes Pgm(bool deep) {
  // The two headers differ in layout too: one is a single line, the other has a comment line that
  // the reader must skip.
  const std::string head = deep ? "P5 6 4 65535\n" : "P5\n# grey\n6 4 255\n";
  Bytes b(head.begin(), head.end());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      b.push_back(static_cast<uint8_t>(10 * x + 50 * y));
      // Samples of 16 bits are stored high byte first, so this is the low byte.
      if (deep) b.push_back(0x4D);
    }
  return b;
}

Bytes Psd() {
  // Numbers are big-endian and the height (4) precedes the width (6); then come 8 bits a channel
  // and mode 3, RGB.
  Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 6, 0, 8, 0, 3};
  for (int i = 0; i < 3; ++i) b.insert(b.end(), {0, 0, 0, 0});  // colour mode, resources, layers
  b.insert(b.end(), {0, 0});                                    // raw
  // Samples are planar: all 24 reds, then all greens, then all blues.
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) b.push_back(c == 0 ? Red(x) : c == 1 ? Green(y) : 200);
  return b;
}

// 24 bits in three planes, run-length coded: one run for each plane's row.
Bytes Pcx24() {
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  b[8] = 5;  // right edge 5, bottom 3
  b[10] = 3;
  b[65] = 3;
  b[66] = 6;
  for (int y = 0; y < 4; ++y) {
    // A byte with both top bits set is a run count, so a value such as Red(5) = 200 (0xC8) cannot
    // stand alone. 0xC1 puts it in a run of one.
    for (int x = 0; x < 6; ++x) b.insert(b.end(), {0xC1, Red(x)});
    // 0xC6 is a run of six, a whole row of one plane. Blue is 200 and needs the prefix as well.
    b.insert(b.end(), {0xC6, Green(y), 0xC6, 200});
  }
  return b;
}

TEST(Plugins, TgaPnmPsdAndPcxThroughTheBuiltInDecoders) {
  struct Case {
    const char* name;
    Bytes file;
    bool grey;
  };
  const Case cases[] = {
      {"raw.tga", Tga(2, 24, false), false},
      {"alpha.tga", Tga(2, 32, false), false},
      {"runs.TGA", Tga(10, 32, false), false},
      {"mapped.tga", Tga(1, 8, true), false},
      {"pic.ppm", Ppm(), false},
      {"grey.pgm", Pgm(false), true},
      {"pic.psd", Psd(), false},
      {"pic.pcx", Pcx24(), false},
  };
  PluginFixture f;
  f.Spi("ifstb.spi");
  for (const Case& c : cases) f.Put(f.game + "/" + c.name, c.file);
  LoadPlugins(f.e);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginPicture p;
    ASSERT_TRUE(f.Load(c.name, &p)) << f.Box(0);
    ASSERT_EQ(CheckPluginDib(p.Info(), p.Bits()), PluginDibCheck::kOk);
    EXPECT_EQ(Le32(p.Info().data() + 4), 6u);
    EXPECT_EQ(Le32(p.Info().data() + 8), 4u);
    // Grey and colour-mapped files are also expanded to 24 bits, so the one pixel check below
    // serves every case.
    EXPECT_EQ(p.Info()[14], 24);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const uint8_t g = static_cast<uint8_t>(10 * x + 50 * y);
        const std::array<uint8_t, 3> want =
            c.grey ? std::array<uint8_t, 3>{g, g, g} : std::array<uint8_t, 3>{200, Green(y), Red(x)};
        ASSERT_EQ(Pixel24(p, x, y), want) << x << "," << y;
      }
  }
  EXPECT_EQ(f.host.boxes.size(), 0u);
}

// TGA has no signature: it is known by the name's extension and a sound
// header; a header that declares more pixels than the file can hold is
// refused before anything is allocated for them; 16-bit PNM is refused.
TEST(Plugins, TgaIsKnownByItsNameAndHeadersAreBounded) {
  PluginFixture f;
  f.Spi("ifstb.spi");
  const Bytes tga = Tga(2, 24, false);
  Bytes huge = Tga(10, 24, false);
  // 0x3F3F is 16191, below the 16385 refused in a later test, so the side length alone is not what
  // is tried here.
  huge[12] = huge[13] = huge[14] = huge[15] = 0x3F;  // 16191 x 16191 from a hundred bytes
  Bytes bad = tga;
  bad[2] = 4;  // no such image type
  // The same bytes as a valid TGA; just the extension is wrong.
  f.Put(f.game + "/pic.dat", tga);
  f.Put(f.game + "/huge.tga", huge);
  f.Put(f.game + "/bad.tga", bad);
  f.Put(f.game + "/deep.pgm", Pgm(true));
  LoadPlugins(f.e);
  PluginPicture p;
  const char* kCannot = " をロードすることは出来ません(命令:loadgrph) (TEST.SO4)";
  EXPECT_FALSE(f.Load("pic.dat", &p));
  // The box index rises by one with each refused load, so the order of the loads matters.
  EXPECT_EQ(f.Box(0), std::string("pic.dat") + kCannot);
  EXPECT_FALSE(f.Load("huge.tga", &p));
  EXPECT_EQ(f.Box(1), std::string("huge.tga") + kCannot);
  EXPECT_FALSE(f.Load("bad.tga", &p));
  EXPECT_EQ(f.Box(2), std::string("bad.tga") + kCannot);
  EXPECT_FALSE(f.Load("deep.pgm", &p));
  EXPECT_EQ(f.Box(3), std::string("deep.pgm") + kCannot);
}

TEST(Plugins, TheExampleNativePlugin) {
  // Checked first because copying a missing library would throw instead of giving a readable
  // failure.
  ASSERT_TRUE(std::filesystem::exists(kQpxPlugin)) << kQpxPlugin;
  PluginFixture f;
  f.Spi("ifpng.spi");
  f.Spi("qpx.spi");
  f.Native(f.game, "qpx.spi.so");
  f.Put(f.game + "/a.qpx", Qpx(4, 3, 24));
  f.Put(f.game + "/b.qpx", Qpx(6, 2, 8));
  f.Put(f.game + "/c.qpx", Qpx(2, 2, 32));
  LoadPlugins(f.e);
  ASSERT_EQ(f.e.storage.plugins.slots.size(), 2u);

  PluginPicture p;
  ASSERT_TRUE(f.Load("a.qpx", &p)) << f.Box(0);
  EXPECT_EQ(p.slot, 1) << "the built-in decoders do not read QPX";
  EXPECT_EQ(Pixel24(p, 3, 2), (std::array<uint8_t, 3>{99, 60, 60}));

  ASSERT_TRUE(f.Load("b.qpx", &p)) << f.Box(0);
  EXPECT_EQ(p.Info()[14], 8);
  // A 40-byte header plus 256 colour entries of 4 bytes, stored blue, green, red, unused.
  EXPECT_EQ(p.Info().size(), 40u + 1024u);
  EXPECT_EQ(p.Info()[40 + 4 * 12], 7);       // blue of entry 12
  EXPECT_EQ(p.Info()[40 + 4 * 12 + 2], 12);  // red
  EXPECT_EQ(p.Bits()[0], 10 * 1);            // bottom row first: row 1, column 0
  // Six pixels are padded to 8 bytes, so the upper row starts at 8 and its column 5 is byte 13.
  EXPECT_EQ(p.Bits()[8 + 5], 5);             // row 0, column 5 (rows of 8 bytes)

  EXPECT_FALSE(f.Load("c.qpx", &p));
  EXPECT_EQ(f.Box(0), "c.qpx は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph) (TEST.SO4)");
  // p still held b.qpx before this call; a refused load must leave it empty, not with the old
  // picture.
  EXPECT_EQ(p.info.data, nullptr);
}

// Both slots hold the same library and could read the file, so the slot number shows that the
// search stops at the first.
TEST(Plugins, TheFirstSlotThatReadsTheFileDecodesIt) {
  PluginFixture f;
  f.Spi("a.spi");
  f.Spi("b.spi");
  f.Native(f.game, "a.spi.so");
  f.Native(f.game, "b.spi.so");
  f.Put(f.game + "/a.qpx", Qpx(2, 2, 24));
  LoadPlugins(f.e);
  PluginPicture p;
  ASSERT_TRUE(f.Load("a.qpx", &p));
  EXPECT_EQ(p.slot, 0);
}

// A slot of the test's own: records what it is shown and hands over the
// bitmap the test chose.
struct Probe {
  // The callbacks are static and get no object, so what they record and return lives in static
  // members. These outlast a test: set info, bits and result before every load.
  static inline std::string name;
  static inline Bytes head;
  static inline int32_t result = 0;
  static inline Bytes info, bits;
  static int32_t IsSupported(const char* n, const uint8_t* h) {
    name = n;
    // Reads the full head size whatever the file's length, so the caller must supply that many
    // bytes.
    head.assign(h, h + QELBO_PLUGIN_HEAD_SIZE);
    return 1;
  }
  static int32_t GetPictureInfo(const uint8_t*, int64_t, uint32_t, QelboPictureInfo*) { return 0; }
  static int32_t GetPicture(const uint8_t*, int64_t, uint32_t flag, QelboBlock* i, QelboBlock* b, QelboProgress,
                            int64_t) {
    if (flag != QELBO_PLUGIN_MEMORY_IMAGE) return QELBO_PLUGIN_NOT_IMPLEMENTED;
    auto copy = [](const Bytes& v, QelboBlock* out) {
      // Leaves the block as the caller prepared it, which is how the "no blocks at all" case
      // arises.
      if (v.empty()) return;
      // Ownership passes to the caller; nothing in Probe frees the block.
      out->data = std::malloc(v.size());
      std::memcpy(out->data, v.data(), v.size());
      out->size = v.size();
    };
    copy(info, i);
    copy(bits, b);
    // The blocks are filled even when this reports a failure, so the caller has to release them
    // then too.
    return result;
  }
  static PluginSlot Slot() {
    PluginSlot s;
    s.file = "probe.spi";
    s.is_supported = IsSupported;
    s.get_picture_info = GetPictureInfo;
    s.get_picture = GetPicture;
    return s;
  }
};

// The table argument sets how many colour entries are really present, while used is what the
// header claims; keeping them apart lets a test make them disagree. A negative height survives the
// cast as two's complement.
Bytes DibInfo(int32_t w, int32_t h, int bits, uint32_t used = 0, size_t table = 0) {
  Bytes b(40 + 4 * table, 0);
  auto put = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(0, 40);
  put(4, static_cast<uint32_t>(w));
  put(8, static_cast<uint32_t>(h));
  b[12] = 1;
  b[14] = static_cast<uint8_t>(bits);
  put(32, used);
  return b;
}

TEST(Plugins, AShortFileIsOfferedZeroFilled) {
  PluginFixture f;
  f.e.storage.plugins.slots.push_back(Probe::Slot());
  f.Put(f.game + "/short.dat", std::string("abc"));
  Probe::info = DibInfo(1, 1, 24);
  // One 24-bit pixel is 3 bytes, padded to a row of 4.
  Probe::bits = Bytes(4, 1);
  Probe::result = 0;
  PluginPicture p;
  EXPECT_TRUE(f.Load("short.dat", &p));
  EXPECT_EQ(Probe::name, "short.dat");
  ASSERT_EQ(Probe::head.size(), 2048u);
  EXPECT_EQ(std::string(Probe::head.begin(), Probe::head.begin() + 3), "abc");
  EXPECT_TRUE(std::all_of(Probe::head.begin() + 3, Probe::head.end(), [](uint8_t v) { return v == 0; }));
}

TEST(Plugins, WhatAPluginHandsOverIsCheckedBeforeUse) {
  struct Case {
    const char* name;
    int32_t result;
    Bytes info, bits;
    const char* box;  // after the file name
  };
  const char* kCannot = " をロードすることは出来ません(命令:loadgrph) (TEST.SO4)";
  Bytes compressed = DibInfo(2, 2, 24);
  compressed[16] = 1;
  Bytes planes = DibInfo(2, 2, 24);
  planes[12] = 2;
  // Sizes miss by the smallest step. Two 24-bit rows of 2 pixels need 16 bytes, so 15 is one
  // short; 8 bits with a used count of 0 need 256 entries, so 255 is one short. The 16385 rows
  // need 65540 bytes and get a megabyte, leaving the height as the reason.
  const Case cases[] = {
      {"GetPicture fails", QELBO_PLUGIN_BROKEN_DATA, DibInfo(2, 2, 24), Bytes(16), kCannot},
      {"no blocks at all", 0, {}, {}, kCannot},
      {"header of 20 bytes", 0, Bytes(20, 0), Bytes(16), kCannot},
      {"width 0", 0, DibInfo(0, 2, 24), Bytes(16), kCannot},
      {"height 16385", 0, DibInfo(1, 16385, 24), Bytes(1 << 20), kCannot},
      {"two planes", 0, planes, Bytes(16), kCannot},
      {"rows past the bits", 0, DibInfo(2, 2, 24), Bytes(15), kCannot},
      {"colour table past the header block", 0, DibInfo(2, 2, 8, 0, 255), Bytes(8), kCannot},
      {"more colours than 8 bits hold", 0, DibInfo(2, 2, 8, 300, 300), Bytes(8), kCannot},
      {"compressed", 0, compressed, Bytes(16), "が 圧縮されています (TEST.SO4)"},
      {"16 bits", 0, DibInfo(2, 2, 16), Bytes(16),
       " は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph) (TEST.SO4)"},
  };
  // A new fixture for each case keeps its message at box 0.
  for (const Case& c : cases) {
    PluginFixture f;
    f.e.storage.plugins.slots.push_back(Probe::Slot());
    f.Put(f.game + "/pic.dat", std::string("data"));
    Probe::result = c.result;
    Probe::info = c.info;
    Probe::bits = c.bits;
    PluginPicture p;
    EXPECT_FALSE(f.Load("pic.dat", &p)) << c.name;
    EXPECT_EQ(p.info.data, nullptr) << c.name;
    EXPECT_EQ(p.bits.data, nullptr) << c.name;
    EXPECT_EQ(f.Box(0), std::string("pic.dat") + c.box) << c.name;
  }
  // The depths a bitmap may have, with a full colour table, are accepted.
  for (int bits : {1, 4, 8, 24}) {
    const size_t table = bits == 24 ? 0 : size_t{1} << bits;
    // Height -2 means two rows stored top-down and must pass. At 24 bits a row of 3 pixels takes
    // 12 bytes, so 24 is exact; the lower depths need 8.
    EXPECT_EQ(CheckPluginDib(DibInfo(3, -2, bits, 0, table), Bytes(24)), PluginDibCheck::kOk) << bits;
  }
}

}  // namespace
