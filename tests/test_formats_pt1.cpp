// PT1: every version through the encoder and back, placement and keys, the
// channel mode, the predictive code's corner cases, clipping and streams
// that end early.
#include <gtest/gtest.h>

#include "bit_writer.h"
#include "formats/pt1.h"
#include "lzss_pack.h"
#include "picture_encode.h"
#include "picture_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pt1(const Picture& p, int version, int64_t key = -1) {
  EncodeOptions o;
  o.pt1_version = version;
  o.key = key;
  Bytes out;
  std::string why;
  EXPECT_TRUE(EncodePt1(p, o, &out, &why)) << why;
  return out;
}

Bytes Header(uint32_t version, uint32_t w, uint32_t h, uint32_t key = 0xffffffff, int32_t x = 0, int32_t y = 0) {
  Bytes b;
  for (uint32_t v : {version, key, static_cast<uint32_t>(x), static_cast<uint32_t>(y), w, h, 0u, 0u})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return b;
}

Picture Grey(const Picture& p) {
  Picture g = p;
  for (size_t i = 0; i < g.bgr.size(); i += 3) g.bgr[i + 1] = g.bgr[i + 2] = g.bgr[i];
  return g;
}

uint32_t PixelOf(const Picture& p, int x, int y) {
  const uint8_t* s = &p.bgr[(y * p.width + x) * 3];
  return s[0] | s[1] << 8 | s[2] << 16;
}

// Expects the target to show p at (x, y) over `fill`, clipped.
void ExpectShows(GuardedTarget& g, const Picture& p, int x0, int y0, uint32_t fill, const char* what) {
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      int px = x - x0, py = y - y0;
      bool in = px >= 0 && px < p.width && py >= 0 && py < p.height;
      ASSERT_EQ(g.At(x, y), in ? PixelOf(p, px, py) : fill) << what << " at " << x << "," << y;
    }
  EXPECT_TRUE(g.GuardsIntact()) << what;
}

TEST(FormatsPt1, EveryVersionRoundTripsAndClips) {
  Picture p = TestPicture(23, 11, false);
  struct Pos {
    int x, y;
  } positions[] = {{0, 0}, {-5, 0}, {0, -4}, {9, 0}, {0, 6}, {-7, -3}, {12, 5}, {40, 0}, {0, -11}};
  for (int version : {0, 1, 2}) {
    Picture src = version == 1 ? Grey(p) : p;
    Bytes file = Pt1(src, version);
    for (const Pos& at : positions) {
      GuardedTarget g(20, 12, 24, 0x22);
      PixelRect r;
      ASSERT_EQ(DrawPt1Pixels(file, g.Target(), at.x, at.y, Pt1Key{}, kPt1Grey, &r), Pt1Status::kOk);
      std::string what =
          "version " + std::to_string(version) + " at " + std::to_string(at.x) + "," + std::to_string(at.y);
      ExpectShows(g, src, at.x, at.y, 0x222222, what.c_str());
      int vis_w = std::max(0, std::min(20, at.x + 23) - std::max(0, at.x));
      int vis_h = std::max(0, std::min(12, at.y + 11) - std::max(0, at.y));
      EXPECT_EQ(r.w * r.h, vis_w * vis_h) << what;
    }
  }
}

TEST(FormatsPt1, PlacementAndKeyOperands) {
  Pt1Header h;
  h.x = 10;
  h.y = 20;
  h.key = 0x123456;
  struct Case {
    int32_t placement, x, y, want_x, want_y;
  } cases[] = {{-1, 100, 100, 10, 20}, {0, 100, 100, 100, 100}, {1, 100, 100, 110, 120}, {5, 7, 8, 7, 8}};
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    PlacePt1(c.placement, h, &x, &y);
    EXPECT_EQ(x, c.want_x) << c.placement;
    EXPECT_EQ(y, c.want_y) << c.placement;
  }
  EXPECT_FALSE(ResolvePt1Key(-2, h).on);
  EXPECT_EQ(ResolvePt1Key(-1, h).value, 0x123456u);
  EXPECT_EQ(ResolvePt1Key(0x00ff00, h).value, 0x00ff00u);

  // The key skips pixels in versions 0 and 2; version 1 ignores it.
  Picture p = TestPicture(16, 6, false, 0, 5);
  uint32_t key = PixelOf(p, 3, 2);
  for (int version : {0, 1, 2}) {
    Picture src = version == 1 ? Grey(p) : p;
    Bytes file = Pt1(src, version, key);
    Pt1Header fh;
    ASSERT_TRUE(ReadPt1Header(file, &fh));
    for (int32_t operand : {-1, -2}) {
      GuardedTarget g(16, 6, 24, 0x33);
      PixelRect r;
      ASSERT_EQ(DrawPt1Pixels(file, g.Target(), 0, 0, ResolvePt1Key(operand, fh), kPt1Grey, &r), Pt1Status::kOk);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x) {
          uint32_t v = PixelOf(src, x, y);
          bool skip = operand == -1 && version != 1 && v == key;
          ASSERT_EQ(g.At(x, y), skip ? 0x333333u : v) << version << " " << operand;
        }
    }
  }
}

TEST(FormatsPt1, ChannelModeWritesOnlyItsChannel) {
  Picture p = Grey(TestPicture(9, 4, false));
  Bytes file = Pt1(p, 1);
  struct Case {
    int mode;
    uint32_t keep;  // bits of the old pixel kept
  } cases[] = {{kPt1Blue, 0xffff00}, {kPt1Green, 0xff00ff}, {kPt1Red, 0x00ffff}, {kPt1Grey, 0}, {3, 0}};
  for (const Case& c : cases) {
    GuardedTarget g(9, 4, 24, 0x5a);
    PixelRect r;
    ASSERT_EQ(DrawPt1Pixels(file, g.Target(), 0, 0, Pt1Key{}, c.mode, &r), Pt1Status::kOk);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 9; ++x)
        ASSERT_EQ(g.At(x, y), (0x5a5a5a & c.keep) | (PixelOf(p, x, y) & ~c.keep & 0xffffff)) << c.mode;
  }
}

TEST(FormatsPt1, PredictiveCodeCorners) {
  // Row 0 of code 1 only repeats the first pixel; row 1 starts from the one
  // above plus deltas, the last of them the all-zero code -13.
  Bytes f = Header(2, 4, 2);
  f.insert(f.end(), {0x10, 0x20, 0x30});
  BitWriter w;
  w.Code("111");              // row 0: three copies of the left pixel
  w.Code("01");               // row 1 pixel 0: above plus deltas
  w.Code("010");              // blue +1
  w.Code("1");                // green 0
  w.Code("000000000000000");  // red -13
  w.Code("01");               // gradient
  w.Code("0011");             // left
  w.Code("0001");             // literal 24 bits: blue, green, red
  w.Field(0xAB, 8);
  w.Field(0xCD, 8);
  w.Field(0xEF, 8);
  f.insert(f.end(), w.bytes.begin(), w.bytes.end());
  GuardedTarget g(4, 2, 24);
  PixelRect r;
  ASSERT_EQ(DrawPt1Pixels(f, g.Target(), 0, 0, Pt1Key{}, kPt1Grey, &r), Pt1Status::kOk);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(g.At(x, 0), 0x302010u);
  EXPECT_EQ(g.At(0, 1), uint32_t((0x30 - 13) << 16 | 0x20 << 8 | 0x11));
  EXPECT_EQ(g.At(1, 1), g.At(0, 1));  // L + U - UL with U == UL
  EXPECT_EQ(g.At(2, 1), g.At(1, 1));
  EXPECT_EQ(g.At(3, 1), 0xEFCDABu);

  // Every delta code decodes to its delta.
  for (const Pt1DeltaCode& c : kPt1DeltaCodes) {
    Bytes d = Header(2, 2, 1);
    d.insert(d.end(), {100, 100, 100});
    BitWriter b;
    b.Code("01");
    for (int ch = 0; ch < 3; ++ch) b.Field(c.bits, c.length);
    d.insert(d.end(), b.bytes.begin(), b.bytes.end());
    GuardedTarget t(2, 1, 24);
    ASSERT_EQ(DrawPt1Pixels(d, t.Target(), 0, 0, Pt1Key{}, kPt1Grey, &r), Pt1Status::kOk);
    uint8_t v = static_cast<uint8_t>(100 + c.delta);
    EXPECT_EQ(t.At(1, 0), uint32_t(v | v << 8 | v << 16)) << int(c.delta);
  }
}

TEST(FormatsPt1, MatchRunsAcrossRows) {
  // Rows of two pixels: one literal pixel, then a match of nine bytes from
  // the first output byte (ring position 0xFEE) that repeats it and runs on
  // from the end of row 0 into row 1.
  Bytes f = Header(0, 2, 2);
  Bytes stream = {0x07, 1, 2, 3, 0xEE, 0xF6};
  f.insert(f.end(), stream.begin(), stream.end());
  GuardedTarget g(2, 2, 24);
  PixelRect r;
  ASSERT_EQ(DrawPt1Pixels(f, g.Target(), 0, 0, Pt1Key{}, kPt1Grey, &r), Pt1Status::kOk);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g.At(i % 2, i / 2), 0x030201u) << i;
}

TEST(FormatsPt1, StreamsThatEndEarlyStopThere) {
  Picture p = TestPicture(12, 8, false);
  for (int version : {0, 1, 2}) {
    Picture src = version == 1 ? Grey(p) : p;
    Bytes whole = Pt1(src, version);
    for (size_t cut : {size_t{0}, size_t{20}, size_t{33}, size_t{34}, whole.size() / 2, whole.size() - 1}) {
      Bytes f(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
      GuardedTarget g(12, 8, 24, 0x44);
      PixelRect r;
      Pt1Status st = DrawPt1Pixels(f, g.Target(), 0, 0, Pt1Key{}, kPt1Grey, &r);
      EXPECT_EQ(st, Pt1Status::kTruncated) << version << " cut " << cut;
      EXPECT_TRUE(g.GuardsIntact());
      // What was drawn is a prefix of the picture in reading order.
      bool rest = false;
      for (int i = 0; i < 12 * 8; ++i) {
        uint32_t v = g.At(i % 12, i / 12);
        if (!rest && v != PixelOf(src, i % 12, i / 12)) rest = true;
        if (rest) {
          ASSERT_EQ(v, 0x444444u) << version << " cut " << cut << " pixel " << i;
        }
      }
    }
  }
  // Versions above 2 draw nothing.
  Bytes bad = Header(3, 4, 4);
  GuardedTarget g(4, 4, 24, 0x44);
  PixelRect r;
  EXPECT_EQ(DrawPt1Pixels(bad, g.Target(), 0, 0, Pt1Key{}, kPt1Grey, &r), Pt1Status::kBadVersion);
  EXPECT_EQ(g.At(0, 0), 0x444444u);
}

TEST(FormatsPt1, HugeSizesCostOnlyWhatTheStreamHolds) {
  // A header claiming 4 billion pixels a row decodes only as far as the
  // stream reaches and never allocates the claimed size.
  for (uint32_t version : {0u, 2u}) {
    Bytes f = Header(version, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (int i = 0; i < 64; ++i) f.push_back(static_cast<uint8_t>(i * 37));
    GuardedTarget g(16, 16, 24, 0x44);
    PixelRect r;
    EXPECT_EQ(DrawPt1Pixels(f, g.Target(), -3, 0, Pt1Key{}, kPt1Grey, &r), Pt1Status::kTruncated);
    EXPECT_TRUE(g.GuardsIntact());
    EXPECT_EQ(r.w, 16);
  }
}

}  // namespace
