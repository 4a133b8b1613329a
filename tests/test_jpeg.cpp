// JPEG decoding against pictures of an outside encoder. The expected pixels
// come from a reference model: the quantised coefficients read by libjpeg's
// entropy decoder, then the engine's own arithmetic written out plainly
// (a matrix transform with constants derived from the cosines, the colour
// formulas), a path that shares nothing with the decoder.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "formats/jpeg.h"
#include "formats/jpeg_kernels.h"
#include "test_jpeg_fixture.h"

namespace {

using jpeg_fixture::Bytes;
using jpeg_fixture::Cjpeg;
using jpeg_fixture::JpegBuilder;
using jpeg_fixture::SyntheticPnm;

// Top-down blue, green, red rows, 3 x width bytes each.
struct Pixels {
  int w = 0;
  int h = 0;
  // Rows follow each other without padding, so pixel (x, y) starts at 3 * (y * w + x). A
  // JpegBitmap row is padded and stored bottom-up, so the two can be compared only after
  // FromBitmap.
  Bytes bgr;
};

// Rounds toward minus infinity, like an arithmetic right shift, where plain division would round
// toward zero. Floor(-5, 1) is -((5 + 1) / 2) = -3, while -5 / 2 gives -2.
int64_t Floor(int64_t v, int shift) { return v >= 0 ? v / (1 << shift) : -((-v + (1 << shift) - 1) / (1 << shift)); }

// Takes only the coefficients and quantisation tables from libjpeg and does the transform,
// upsampling and colour conversion here in 64-bit integers. The file must be a valid JPEG, because
// libjpeg's standard error handler exits the whole process on a fatal error.
Pixels ReferenceDecode(const Bytes& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  // Stops after entropy decoding, so libjpeg's own inverse transform never runs. The arrays belong
  // to cinfo and must be read before it is finished and destroyed.
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);

  // One pass carries a scale of 64 * sqrt(2) over the true transform, so two passes carry 8192, or
  // 2^13. The shifts by 5 and 8 below remove exactly that: a lone DC value D becomes D * 32 * 32 /
  // 8192 = D / 8.
  int m[8][8];  // m[n][k]: output n from input k
  for (int n = 0; n < 8; ++n)
    for (int k = 0; k < 8; ++k)
      m[n][k] =
          k == 0 ? 32 : static_cast<int>(std::lround(32 * std::sqrt(2.0) * std::cos((2 * n + 1) * k * M_PI / 16)));

  const int nc = cinfo.num_components;
  const int hmax = cinfo.max_h_samp_factor, vmax = cinfo.max_v_samp_factor;
  std::vector<std::vector<int64_t>> planes(nc);
  std::vector<int> pw(nc);
  const int q0 = cinfo.comp_info[0].quant_table->quantval[0];
  for (int c = 0; c < nc; ++c) {
    jpeg_component_info& ci = cinfo.comp_info[c];
    const int bw = static_cast<int>(ci.width_in_blocks), bh = static_cast<int>(ci.height_in_blocks);
    // Planes are sized in whole blocks, so they can be wider and taller than the component. The
    // pixel loop below reads only the part inside the picture.
    pw[c] = bw * 8;
    planes[c].assign(static_cast<size_t>(pw[c]) * bh * 8, 0);
    const UINT16* q = ci.quant_table->quantval;
    // The level shift goes into the quantised DC term, for component 0 only, since chrominance
    // stays centred on zero. With q0 = 16 it is 64, and 64 * 16 / 8 = 128. The integer division
    // loses a little for other tables: q0 = 3 gives 341 * 3 = 1023, which ends as 127. A zero q0
    // must not reach the division.
    const int64_t shift = c == 0 ? (q0 == 0 ? 1024 : 1024 / q0) : 0;
    for (int by = 0; by < bh; ++by) {
      JBLOCKARRAY row = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c],
                                                      static_cast<JDIMENSION>(by), 1, FALSE);
      for (int bx = 0; bx < bw; ++bx) {
        int64_t f[64], t[64];
        // libjpeg keeps both the coefficients and quantval in natural row order, so the same index
        // i fits both and no zigzag table is needed.
        for (int i = 0; i < 64; ++i) f[i] = (row[0][bx][i] + (i == 0 ? shift : 0)) * q[i];
        // Rows come first and are rounded down before the columns use them. Swapping the passes,
        // or rounding only once at the end, would change some samples by one and break the exact
        // comparison.
        for (int v = 0; v < 8; ++v)
          for (int x = 0; x < 8; ++x) {
            int64_t s = 0;
            for (int u = 0; u < 8; ++u) s += m[x][u] * f[8 * v + u];
            t[8 * v + x] = Floor(s, 5);
          }
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            int64_t s = 0;
            for (int v = 0; v < 8; ++v) s += m[y][v] * t[8 * v + x];
            planes[c][static_cast<size_t>(by * 8 + y) * pw[c] + bx * 8 + x] = Floor(s, 8);
          }
      }
    }
  }
  Pixels p{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height), {}};
  // Takes a value in sixteenths and clamps it to a byte. 4095 / 16 is still 255, and 4096 would be
  // 256, so the upper test starts there. Negative values must be caught before the cast, which
  // would wrap them.
  auto limit16 = [](int64_t t) -> uint8_t { return t < 0 ? 0 : t >= 4096 ? 255 : static_cast<uint8_t>(t / 16); };
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int64_t yv = planes[0][static_cast<size_t>(y) * pw[0] + x];
      if (nc == 1) {
        const uint8_t g = static_cast<uint8_t>(std::clamp<int64_t>(yv, 0, 255));
        p.bgr.insert(p.bgr.end(), {g, g, g});
        continue;
      }
      // Chrominance samples are repeated, not interpolated. With 2x2 sampling, pixel (5, 3) reads
      // chrominance sample (2, 1). The index assumes that both chrominance components have factors
      // 1x1 and planes of the same width, which is why pw[1] serves both.
      const size_t ci = static_cast<size_t>(y / vmax) * pw[1] + x / hmax;
      const int64_t cb = planes[1][ci], cr = planes[2][ci];
      // The weights are sixteenths: 24 is 1.5 Cb, 9 and 12 are 0.5625 Cb and 0.75 Cr, 20 is 1.25
      // Cr. With yv = 100 and cb = 10, blue is (1600 + 240) / 16 = 115.
      p.bgr.push_back(limit16(16 * yv + 24 * cb));
      p.bgr.push_back(limit16(16 * yv - 9 * cb - 12 * cr));
      p.bgr.push_back(limit16(16 * yv + 20 * cr));
    }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return p;
}

// The bitmap's rows turned top-down; checks the header and the padding.
Pixels FromBitmap(const JpegBitmap& bm) {
  // The checks are EXPECT and not ASSERT because the function returns a value, and gtest's fatal
  // assertions need a void function. A bad header is therefore reported while the copy below still
  // runs.
  const uint8_t* h = bm.Header();
  auto get32 = [&](int at) {
    return static_cast<uint32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24);
  };
  EXPECT_EQ(get32(0), 40u);
  EXPECT_EQ(get32(4), static_cast<uint32_t>(bm.width));
  // A positive height in a bitmap header means that the bottom row is stored first, which is the
  // order the copy below relies on.
  EXPECT_EQ(get32(8), static_cast<uint32_t>(bm.height));
  EXPECT_EQ(h[12] | h[13] << 8, 1);
  EXPECT_EQ(h[14] | h[15] << 8, 24);
  EXPECT_EQ(get32(16), 0u);
  EXPECT_EQ(get32(20), bm.stride * static_cast<size_t>(bm.height));
  // Rows are rounded up to a multiple of four bytes: width 37 needs 111 bytes and gets 112.
  EXPECT_EQ(bm.stride, (3u * bm.width + 3) / 4 * 4);
  // The block is larger than the picture: after the 40 header bytes it has space for 15 rows more
  // than the height.
  EXPECT_EQ(bm.block_size, 40 + bm.stride * (static_cast<size_t>(bm.height) + 15));
  Pixels p{bm.width, bm.height, {}};
  for (int r = 0; r < bm.height; ++r) {
    // Row r from the top is stored at position height - 1 - r, so the last stored row becomes the
    // first one in the result.
    const uint8_t* row = bm.Bits() + bm.stride * static_cast<size_t>(bm.height - 1 - r);
    p.bgr.insert(p.bgr.end(), row, row + 3 * bm.width);
    for (size_t k = 3 * bm.width; k < bm.stride; ++k) EXPECT_EQ(row[k], 0) << "row padding";
  }
  return p;
}

int Decode(const Bytes& file, JpegBitmap* bm, JpegKernels k = JpegKernels::kFast) {
  return JpegDecode(std::span<const uint8_t>(file.data(), file.size()), bm, k);
}

// Mean absolute difference from the source picture (both as B, G, R).
double MeanError(const Pixels& p, const Bytes& pnm, bool grey) {
  // The PNM text header varies in length with the digits of the size, so it is found by
  // subtracting the sample bytes from the total. This works only while nothing follows the
  // samples.
  const size_t header = pnm.size() - static_cast<size_t>(p.w) * p.h * (grey ? 1 : 3);
  double sum = 0;
  for (size_t i = 0; i < static_cast<size_t>(p.w) * p.h; ++i)
    for (int c = 0; c < 3; ++c) {
      // The source holds red, green, blue, so 2 - c turns blue (c = 0) into offset 2. A grey
      // source has one sample per pixel, which is compared with all three channels.
      const int src = grey ? pnm[header + i] : pnm[header + 3 * i + (2 - c)];
      sum += std::abs(src - p.bgr[3 * i + c]);
    }
  return sum / (3.0 * p.w * p.h);
}

class JpegTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running. Tests on hand-built streams use plain
  // TEST instead, so they still run where cjpeg is absent.
  void SetUp() override {
    if (!jpeg_fixture::HaveCjpeg()) GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
  }
};

// The options go to the cjpeg command line as they stand, and the error limit is chosen by
// searching the same text.
struct EncoderCase {
  const char* name;
  int w, h;
  bool grey;
  const char* options;
};

// Each picture is decoded with both kernel sets, then compared exactly with the model and loosely
// with its source. The sizes leave partial blocks or MCUs in several cases: 100 x 75 at 2x2 needs
// 7 x 5 MCUs of 16 x 16, which cover 112 x 80.
TEST_F(JpegTest, EncoderPicturesMatchTheReferenceModel) {
  const EncoderCase cases[] = {
      {"4:4:4", 37, 29, false, "-sample 1x1"},
      {"4:2:2", 53, 21, false, "-sample 2x1"},
      {"luminance 1x2", 30, 45, false, "-sample 1x2"},
      {"4:2:0 partial MCUs", 100, 75, false, "-sample 2x2"},
      {"grey", 41, 19, true, "-grayscale"},
      {"restart every MCU row", 64, 48, false, "-sample 2x2 -restart 1"},
      {"restart every 3 MCUs", 70, 40, false, "-sample 2x1 -restart 3B"},
      {"optimised tables", 48, 40, false, "-optimize -sample 2x2"},
      {"quality 100", 33, 35, false, "-quality 100 -sample 1x1"},
      {"quality 5", 40, 40, false, "-quality 5 -baseline -sample 2x2"},
      {"wide 4:2:0", 333, 17, false, "-quality 90 -sample 2x2"},
  };
  for (const EncoderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes pnm = SyntheticPnm(c.w, c.h, c.grey);
    const Bytes file = Cjpeg(pnm, c.options);
    ASSERT_FALSE(file.empty());
    JpegBitmap fast, scalar;
    ASSERT_EQ(Decode(file, &fast), kJpegOk);
    ASSERT_EQ(Decode(file, &scalar, JpegKernels::kScalar), kJpegOk);
    EXPECT_EQ(fast.width, c.w);
    EXPECT_EQ(fast.height, c.h);
    const Pixels got = FromBitmap(fast);
    const Pixels want = ReferenceDecode(file);
    EXPECT_TRUE(got.bgr == want.bgr) << "differs from the reference model";
    // The comparison spans the whole block, so header, row padding and the 15 additional rows must
    // also have the same bytes in both results.
    EXPECT_EQ(0, std::memcmp(fast.block.get(), scalar.block.get(), fast.block_size)) << "SSE2 and plain differ";
    // The colour formulas are coarser than an encoder's (blue 1.5 Cb, red 1.25 Cr), but close.
    const double err = MeanError(got, pnm, c.grey);
    // The search is for a substring, so an added case with quality 50 would also get the wide
    // limit of 24. Quality 90 and 100 do not match it.
    EXPECT_LT(err, std::strstr(c.options, "quality 5") ? 24.0 : c.grey ? 3.0 : 14.0);
  }
}

TEST_F(JpegTest, FourTwoZeroHundredBySeventyFiveRows) {
  const Bytes file = Cjpeg(SyntheticPnm(100, 75, false), "-sample 2x2");
  JpegBitmap bm;
  ASSERT_EQ(Decode(file, &bm), kJpegOk);
  // 3 * 100 is already a multiple of four, so this row has no padding.
  EXPECT_EQ(bm.stride, 300u);
}

TEST_F(JpegTest, GreyPicturesHaveEqualChannels) {
  const Bytes file = Cjpeg(SyntheticPnm(23, 17, true), "-grayscale");
  JpegBitmap bm;
  ASSERT_EQ(Decode(file, &bm), kJpegOk);
  const Pixels p = FromBitmap(bm);
  for (size_t i = 0; i < p.bgr.size(); i += 3) {
    ASSERT_EQ(p.bgr[i], p.bgr[i + 1]);
    ASSERT_EQ(p.bgr[i], p.bgr[i + 2]);
  }
}

// Removes the first segment with the given marker code.
Bytes WithoutSegment(Bytes f, uint8_t code) {
  // Starts after the two SOI bytes and looks at every byte pair instead of walking the segments,
  // so a matching pair inside an earlier segment would be taken as the marker.
  for (size_t i = 2; i + 3 < f.size(); ++i)
    if (f[i] == 0xFF && f[i + 1] == code) {
      // The stored length counts its own two bytes but not the marker, hence 2 + len. A DRI
      // segment has length 4 and loses 6 bytes.
      const size_t len = static_cast<size_t>(f[i + 2] << 8 | f[i + 3]);
      f.erase(f.begin() + static_cast<long>(i), f.begin() + static_cast<long>(i + 2 + len));
      return f;
    }
  ADD_FAILURE() << "no segment " << int(code);
  return f;
}

// Without DRI the decoder is not told the restart interval, yet it must still accept the markers
// between MCUs and reset its state there, giving the same picture byte for byte.
TEST_F(JpegTest, RestartMarkersWithoutDri) {
  const Bytes with = Cjpeg(SyntheticPnm(64, 64, false), "-sample 2x2 -restart 1");
  const Bytes without = WithoutSegment(with, 0xDD);
  ASSERT_LT(without.size(), with.size());
  JpegBitmap a, b;
  ASSERT_EQ(Decode(with, &a), kJpegOk);
  ASSERT_EQ(Decode(without, &b), kJpegOk);
  EXPECT_EQ(0, std::memcmp(a.block.get(), b.block.get(), a.block_size));
}

TEST_F(JpegTest, EoiAtAnMcuEndsTheScanAndTheRestIsBlack) {
  const Bytes full = Cjpeg(SyntheticPnm(64, 64, false), "-sample 2x2 -restart 1");
  // Replace the second restart marker (after two MCU rows) with EOI.
  Bytes cut;
  int seen = 0;
  // Entropy data stuffs a zero after 0xFF, so within the scan such a pair is a real restart
  // marker. The counter comes last in the condition so that it advances only on a match.
  for (size_t i = 0; i + 1 < full.size(); ++i)
    if (full[i] == 0xFF && full[i + 1] >= 0xD0 && full[i + 1] <= 0xD7 && ++seen == 2) {
      cut.assign(full.begin(), full.begin() + static_cast<long>(i));
      break;
    }
  ASSERT_FALSE(cut.empty());
  cut.insert(cut.end(), {0xFF, 0xD9});
  JpegBitmap a, b;
  ASSERT_EQ(Decode(full, &a), kJpegOk);
  ASSERT_EQ(Decode(cut, &b), kJpegOk);
  const Pixels pa = FromBitmap(a), pb = FromBitmap(b);
  // The picture is 4 x 4 MCUs of 16 x 16 with a marker after each MCU row. Cutting at the second
  // marker keeps two MCU rows, which are the top 32 pixel rows.
  const size_t row = 3 * 64;
  EXPECT_TRUE(std::equal(pa.bgr.begin(), pa.bgr.begin() + 32 * row, pb.bgr.begin()));
  // The undecoded part must be zero bytes. Decoding it as empty blocks would give mid grey through
  // the level shift instead.
  EXPECT_TRUE(std::all_of(pb.bgr.begin() + 32 * row, pb.bgr.end(), [](uint8_t v) { return v == 0; }));
}

TEST_F(JpegTest, FrameTypesOtherThanBaselineAreRefused) {
  const Bytes prog = Cjpeg(SyntheticPnm(16, 16, false), "-progressive");
  JpegBitmap bm;
  EXPECT_EQ(Decode(prog, &bm), kJpegNotBaseline);
  EXPECT_EQ(bm.block, nullptr);
  const Bytes base = Cjpeg(SyntheticPnm(16, 16, false), "");
  size_t sof = 0;
  // Leaves sof at the code byte, not at the 0xFF before it, so the loop below can replace the
  // frame type alone and keep everything else valid.
  for (size_t i = 0; i + 1 < base.size(); ++i)
    if (base[i] == 0xFF && base[i + 1] == 0xC0) sof = i + 1;
  ASSERT_NE(sof, 0u);
  // 0xC4 is left out because it marks Huffman tables, not a frame.
  for (int code : {0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF}) {
    Bytes f = base;
    f[sof] = static_cast<uint8_t>(code);
    EXPECT_EQ(Decode(f, &bm), kJpegNotBaseline) << std::hex << code;
  }
}

TEST_F(JpegTest, TruncatedScansAreDamaged) {
  const Bytes file = Cjpeg(SyntheticPnm(64, 64, false), "-sample 2x2");
  JpegBitmap bm;
  // The last two bytes are the EOI marker, so removing three also takes one byte of scan data. The
  // other cuts lose more of the scan.
  for (size_t cut : {file.size() - 3, file.size() - 40, file.size() / 2}) {
    EXPECT_EQ(Decode(Bytes(file.begin(), file.begin() + static_cast<long>(cut)), &bm), kJpegDamaged) << cut;
    EXPECT_EQ(bm.block, nullptr);
  }
}

// A grey 8 x 8 picture with one-code tables: DC symbol `dc` for '0', AC
// symbols for '0' and '1'.
JpegBuilder Tiny(uint8_t q0, uint8_t dc, Bytes ac = {0x00}) {
  // Returns the builder with the scan open, so the caller adds the bits and, if wanted, the EOI.
  // One-bit codes leave room for at most two AC symbols, and the DC table has no code '1'.
  JpegBuilder j;
  j.Dqt8(0, q0);
  j.Sof(8, 8, {{1, 0x11, 0}});
  j.Dht(0x00, {1}, {dc});
  j.Dht(0x10, {static_cast<uint8_t>(ac.size())}, ac);
  j.Sos({{{1, 0x00}}});
  return j;
}

TEST(JpegDecode, LevelShiftGivesMidGreyForAZeroBlock) {
  JpegBuilder j = Tiny(16, 0);
  // The predictor starts at 1024 / 16 = 64, so the DC term is 64 * 16 = 1024 and each sample is
  // 1024 / 8 = 128.
  j.Bits("00");  // DC difference 0, EOB
  j.Eoi();
  JpegBitmap bm;
  ASSERT_EQ(Decode(j.b, &bm), kJpegOk);
  const Pixels p = FromBitmap(bm);
  EXPECT_TRUE(std::all_of(p.bgr.begin(), p.bgr.end(), [](uint8_t v) { return v == 128; }));
}

// Codes longer than the fast table's ten bits, with and without value bits
// that fit beside them, and a block of the DC term alone.
TEST(JpegDecode, LongCodesAndDcOnlyBlocks) {
  JpegBuilder j;
  j.Dqt8(0, 16);
  j.Sof(16, 8, {{1, 0x11, 0}});
  // Codes are assigned in order of length. After '0' the next free code is '1' extended with
  // zeros, so an entry at index 15 gives a 16-bit code and one at index 12 a 13-bit code.
  std::vector<uint8_t> dc(16, 0), ac(16, 0);
  dc[0] = dc[15] = 1;  // '0': size 5; '1' and fifteen '0's: size 3
  ac[0] = ac[12] = 1;  // '0': EOB; '1' and twelve '0's: run 0, size 1
  j.Dht(0x00, dc, {5, 3});
  j.Dht(0x10, ac, {0x00, 0x01});
  j.Sos({{{1, 0x00}}});
  // Block 1: difference +5, first AC coefficient +1. Block 2: difference -31.
  j.Bits(
      "1000000000000000"
      "101"
      "1000000000000"
      "1"
      "0"
      "0"
      "00000"
      "0");
  j.Eoi();
  for (JpegKernels k : {JpegKernels::kFast, JpegKernels::kScalar}) {
    JpegBitmap bm;
    ASSERT_EQ(Decode(j.b, &bm, k), kJpegOk);
    const Pixels p = FromBitmap(bm);
    // Predictor 1024 / 16 = 64: block 1 has DC 69 x 16, AC 16; its rows give
    // (32 DC + m 16) >> 5, the columns that >> 3. Block 2 is (38 x 16) >> 3.
    const int m[8] = {44, 38, 25, 9, -9, -25, -38, -44};
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        // At x = 0 the row pass gives (35328 + 704) >> 5 = 1126 and the sample is 140; at x = 7
        // they are 1082 and 135. The only AC term is horizontal, so y has no effect. Block 2 has
        // DC 64 + 5 - 31 = 38 and is flat at 76.
        const int want = x < 8 ? ((32 * 69 * 16 + m[x] * 16) >> 5) >> 3 : 38 * 16 >> 3;
        ASSERT_EQ(p.bgr[3 * (16 * y + x)], want) << x << "," << y;
      }
  }
}

struct HostileCase {
  const char* name;
  Bytes file;
  int result;
};

// The builder begins with SOI, and nothing is added after the function's own segments, so a case
// can stop right after the segment under test.
Bytes Built(const std::function<void(JpegBuilder&)>& f) {
  JpegBuilder j;
  f(j);
  return j.b;
}

TEST(JpegDecode, HostileStructuresAreDamaged) {
  auto grey = [](JpegBuilder& j) {
    j.Dqt8(0, 16);
    j.Sof(8, 8, {{1, 0x11, 0}});
  };
  // Both tables hold only '0' with symbol 0: a DC difference of zero, then end of block. One block
  // therefore takes two bits.
  auto tables = [](JpegBuilder& j) {
    j.Dht(0x00, {1}, {0});
    j.Dht(0x10, {1}, {0});
  };
  const HostileCase cases[] = {
      {"DHT table 4", Built([&](JpegBuilder& j) { j.Dht(0x04, {1}, {0}); }), kJpegDamaged},
      {"DHT class 2", Built([&](JpegBuilder& j) { j.Dht(0x20, {1}, {0}); }), kJpegDamaged},
      {"DHT with three 1-bit codes", Built([&](JpegBuilder& j) {
         // One bit gives only two codes, so a count of three cannot be met.
         j.Dht(0x00, {3}, {0, 1, 2});
       }),
       kJpegDamaged},
      {"DHT symbols past its length", Built([&](JpegBuilder& j) {
         // The body has the table byte and one count, where sixteen counts are needed before any
         // symbol.
         j.Segment(0xC4, {0x00, 5});
       }),
       kJpegDamaged},
      {"DQT table 4", Built([&](JpegBuilder& j) { j.Dqt8(4, 1); }), kJpegDamaged},
      {"DQT precision 2", Built([&](JpegBuilder& j) { j.Segment(0xDB, Bytes(65, 0x20)); }), kJpegDamaged},
      {"SOF quantisation table 4", Built([&](JpegBuilder& j) {
         j.Sof(8, 8, {{1, 0x11, 4}});
       }),
       kJpegDamaged},
      {"four components", Built([&](JpegBuilder& j) {
         j.Sof(8, 8, {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}, {4, 0x11, 0}});
       }),
       kJpegDamaged},
      {"width 0", Built([&](JpegBuilder& j) {
         j.Sof(0, 8, {{1, 0x11, 0}});
       }),
       kJpegDamaged},
      {"height 16385", Built([&](JpegBuilder& j) {
         j.Sof(8, 16385, {{1, 0x11, 0}});
       }),
       kJpegDamaged},
      {"length past the end", Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x10, 0x00}, kJpegDamaged},
      {"EOI before a scan", Bytes{0xFF, 0xD8, 0xFF, 0xD9}, kJpegDamaged},
      {"no markers at all", Bytes(100, 0x42), kJpegDamaged},
      {"two components", Built([&](JpegBuilder& j) {
         j.Dqt8(0, 1);
         j.Sof(8, 8, {{1, 0x11, 0}, {2, 0x11, 0}});
         tables(j);
         j.Sos({{{1, 0x00}, {2, 0x00}}});
         // Two bits for each of the two blocks, so the scan data itself is complete and the
         // component count is what must be refused.
         j.Bits("0000");
       }),
       kJpegDamaged},
      {"chrominance 2x1", Built([&](JpegBuilder& j) {
         j.Dqt8(0, 1);
         j.Sof(16, 8, {{1, 0x21, 0}, {2, 0x21, 0}, {3, 0x11, 0}});
         tables(j);
         j.Sos({{{1, 0x00}, {2, 0x00}, {3, 0x00}}});
         j.Bits("00000000");
       }),
       kJpegDamaged},
      {"luminance 3x1", Built([&](JpegBuilder& j) {
         j.Dqt8(0, 1);
         j.Sof(24, 8, {{1, 0x31, 0}, {2, 0x11, 0}, {3, 0x11, 0}});
         tables(j);
         j.Sos({{{1, 0x00}, {2, 0x00}, {3, 0x00}}});
         j.Bits("0000000000");
       }),
       kJpegDamaged},
      {"scan in another order", Built([&](JpegBuilder& j) {
         j.Dqt8(0, 1);
         j.Sof(8, 8, {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}});
         tables(j);
         // The frame lists components 1, 2, 3, but the scan names 2 first.
         j.Sos({{{2, 0x00}, {1, 0x00}, {3, 0x00}}});
         j.Bits("000000");
       }),
       kJpegDamaged},
      {"missing Huffman table", Built([&](JpegBuilder& j) {
         grey(j);
         tables(j);
         // 0x11 selects DC and AC table 1, while only tables 0 were defined.
         j.Sos({{{1, 0x11}}});
         j.Bits("00");
       }),
       kJpegDamaged},
      {"missing quantisation table", Built([&](JpegBuilder& j) {
         j.Sof(8, 8, {{1, 0x11, 2}});
         tables(j);
         j.Sos({{{1, 0x00}}});
         j.Bits("00");
       }),
       kJpegDamaged},
      {"SOS before SOF", Built([&](JpegBuilder& j) {
         tables(j);
         j.Sos({{{1, 0x00}}});
         j.Bits("00");
       }),
       kJpegDamaged},
      {"DC size 12",
       [] {
         JpegBuilder j = Tiny(1, 12);
         j.Bits(
             "0"
             "000000000000"
             "0");
         return j.b;
       }(),
       kJpegDamaged},
      {"DC size 11 is fine",
       [] {
         // Size 11 is the largest DC size in baseline, so this is the accepted neighbour of the
         // case above. The difference is +1024 on a predictor of 1024, so the samples would be
         // 2048 / 8 = 256 and need clamping.
         JpegBuilder j = Tiny(1, 11);
         j.Bits(
             "0"
             "10000000000"
             "0");
         return j.b;
       }(),
       kJpegOk},
      {"AC run past 63",
       [] {
         // '0' is run 15, size 1; four of them reach index 64.
         JpegBuilder j = Tiny(1, 0, {0xF1, 0x00});
         // The first '0' is the DC code. Each '01' is the AC code and its value bit, and it places
         // a coefficient 16 positions on: at 16, 32, 48 and then 64, one past the block.
         j.Bits(
             "0"
             "01"
             "01"
             "01"
             "01");
         return j.b;
       }(),
       kJpegDamaged},
      {"ZRL past 63",
       [] {
         JpegBuilder j = Tiny(1, 0, {0xF0, 0x00});
         // Each zero run skips 16 positions, so the index goes from 1 to 17, 33, 49 and 65; the
         // fourth run leaves the block.
         j.Bits(
             "0"
             "0000"
             "0");
         return j.b;
       }(),
       kJpegDamaged},
      {"a code the table does not have",
       [] {
         JpegBuilder j = Tiny(1, 0);
         j.Bits("1");
         return j.b;
       }(),
       kJpegDamaged},
      {"scan with no data",
       [] {
         JpegBuilder j = Tiny(1, 0);
         // EOI before the first MCU is damage, unlike EOI after some decoded MCUs, which leaves
         // the rest black.
         j.Eoi();
         return j.b;
       }(),
       kJpegDamaged},
  };
  for (const HostileCase& c : cases) {
    JpegBitmap bm;
    EXPECT_EQ(Decode(c.file, &bm), c.result) << c.name;
    // A failed decode must not leave a block behind, so a caller cannot take a partial picture for
    // a result.
    if (c.result != kJpegOk) {
      EXPECT_EQ(bm.block, nullptr) << c.name;
    }
  }
}

// Largest coefficients and 16-bit tables: clamped, no overflow (UBSan), and
// the two kernel sets agree.
TEST(JpegDecode, HostileTablesDoNotOverflow) {
  JpegBuilder j;
  j.Dqt16(0, 65535);
  // One 16 x 16 MCU holds four luminance blocks and one for each chrominance component, which
  // gives the six blocks written below.
  j.Sof(16, 16, {{1, 0x22, 0}, {2, 0x11, 0}, {3, 0x11, 0}});
  j.Dht(0x00, {1}, {11});
  j.Dht(0x10, {0, 2}, {0x0F, 0x00});  // '00' size 15, '01' EOB
  j.Sos({{{1, 0x00}, {2, 0x00}, {3, 0x00}}});
  std::string bits;
  std::mt19937 rng(3);
  for (int block = 0; block < 6; ++block) {
    bits += '0';
    bits += rng() % 2 ? "11111111111" : "00000000000";
    // All 63 AC positions are filled, so each block ends by count and needs no EOB. Fifteen ones
    // are +32767 and fifteen zeros -32767. 32767 * 65535 = 2147385345 only just fits in 32 bits,
    // so summing such products unclamped would overflow.
    for (int k = 1; k < 64; ++k) {
      bits += "00";
      bits += rng() % 2 ? "111111111111111" : "000000000000000";
    }
  }
  j.Bits(bits);
  j.Eoi();
  JpegBitmap fast, scalar;
  ASSERT_EQ(Decode(j.b, &fast), kJpegOk);
  ASSERT_EQ(Decode(j.b, &scalar, JpegKernels::kScalar), kJpegOk);
  EXPECT_EQ(0, std::memcmp(fast.block.get(), scalar.block.get(), fast.block_size));
}

TEST(JpegKernels, Sse2EqualsPlainOnRandomData) {
  const JpegKernelSet& fast = JpegFastKernels();
  const JpegKernelSet& plain = JpegScalarKernels();
  std::mt19937 rng(11);
  // Gives values from -limit to limit: for 40, the remainder of 81 runs from 0 to 80. The
  // remainder is cast to int before the subtraction, which would otherwise wrap in unsigned
  // arithmetic.
  auto coef = [&](int limit) { return static_cast<int16_t>(static_cast<int>(rng() % (2 * limit + 1)) - limit); };
  for (int round = 0; round < 2000; ++round) {
    int16_t in[64] = {};
    const int limit = round % 3 == 0 ? kJpegCoefLimit : round % 3 == 1 ? 600 : 40;
    // Even rounds fill the block and odd ones set about one coefficient in eight. The limit
    // changes with a period of three, so each limit meets both dense and sparse blocks.
    for (int i = 0; i < 64; ++i)
      if (round % 2 == 0 || rng() % 8 == 0) in[i] = coef(limit);
    // The output stride is 10, wider than a block, to show that rows are placed by the stride. The
    // two spare columns are never initialised, so they are left out of the comparison.
    int16_t a[8 * 10], b[8 * 10];
    fast.idct(in, a, 10);
    plain.idct(in, b, 10);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) ASSERT_EQ(a[10 * y + x], b[10 * y + x]) << round;
  }
  // The widths lie on and beside multiples of 16, the bytes in an SSE2 register, so whole groups
  // and leftover pixels are both tried.
  for (int width : {1, 15, 16, 17, 33, 100}) {
    std::vector<int16_t> y(width), cb(width), cr(width);
    for (int round = 0; round < 50; ++round) {
      const int limit = round % 2 ? kJpegSampleLimit : 400;
      for (int i = 0; i < width; ++i) {
        y[i] = coef(limit);
        cb[i] = coef(limit);
        cr[i] = coef(limit);
      }
      // Eight guard bytes follow the row. Comparing the full vectors finds an overrun by one
      // kernel set; the separate check of the first guard finds one that both sets make alike.
      Bytes a(3 * width + 8, 0xEE), b(3 * width + 8, 0xEE);
      fast.colour_row_h1(y.data(), cb.data(), cr.data(), width, a.data());
      plain.colour_row_h1(y.data(), cb.data(), cr.data(), width, b.data());
      ASSERT_EQ(a, b) << "h1 " << width;
      fast.colour_row_h2(y.data(), cb.data(), cr.data(), width, a.data());
      plain.colour_row_h2(y.data(), cb.data(), cr.data(), width, b.data());
      ASSERT_EQ(a, b) << "h2 " << width;
      fast.grey_row(y.data(), width, a.data());
      plain.grey_row(y.data(), width, b.data());
      ASSERT_EQ(a, b) << "grey " << width;
      ASSERT_EQ(a[3 * width], 0xEE) << "wrote past the row";
    }
  }
}

}  // namespace
