// Decoding a 640x480 picture in each format into a surface, beside memcpy
// of the same output bytes and the LZSS decoder on the same pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "formats/bmp.h"
#include "formats/grph.h"
#include "formats/lzss.h"
#include "formats/pt1.h"
#include "lzss_pack.h"
#include "picture_encode.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kW = 640, kH = 480;

// Scenery-like: smooth gradients, a few flat shapes, some grain.
Picture Scenery(bool indexed, int colours) {
  std::mt19937 rng(11);
  Picture p;
  p.width = kW;
  p.height = kH;
  p.indexed = indexed;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Falls from 1 at the top row towards 0 at the bottom. Row 0 gets red 180 and green 220, row
      // 240 gets 120 and 140. The sky takes no grain, so each row of it is one flat colour.
      double sky = 1.0 - y / double(kH);
      // The crest of the hill swings between rows 260 and 340.
      bool hill = y > 300 + 40 * std::sin(x / 60.0);
      int grain = static_cast<int>(rng() % 5) - 2;
      int r = hill ? 40 + y / 8 + grain : static_cast<int>(120 * sky) + 60;
      int g = hill ? 120 + (x / 7) % 20 + grain : static_cast<int>(160 * sky) + 60;
      int b = hill ? 30 + grain : 230;
      r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
      if (indexed) {
        // Sky takes the lower half of the indexes and hill the upper half, so none reaches the
        // colour count. With 256 colours, row 240 gives 64 for sky and 192 for hill.
        p.index.push_back(static_cast<uint8_t>((hill ? colours / 2 : 0) + (y * (colours / 2)) / kH));
      } else {
        // Blue first, the order in which Pt1 later compares these bytes with the surface.
        p.bgr.insert(p.bgr.end(), {uint8_t(b), uint8_t(g), uint8_t(r)});
      }
    }
  // An even grey ramp. With 16 colours the step is 16, so index 15 becomes 0xF0F0F0.
  if (indexed)
    for (int i = 0; i < colours; ++i) p.palette.push_back(static_cast<uint32_t>(i * 0x010101 * (256 / colours)));
  return p;
}

struct Surface {
  int bpp;
  int32_t stride;
  Bytes mem;
  // stride is declared before mem and so is ready for it: 1920 bytes a row at 24 bits, 921600 in
  // all. Rows have no padding, which lets whole buffers be compared with the picture.
  explicit Surface(int bits) : bpp(bits), stride(kW * bits / 8), mem(static_cast<size_t>(stride) * kH) {}
  DrawTarget Target() { return DrawTarget{mem.data(), kW, kH, stride, bpp}; }
};

void Finish(benchmark::State& state, const Surface& s, size_t file_size) {
  // Counts pixel bytes written, not file bytes, so the formats can be compared with each other and
  // with memcpy.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.mem.size()));
  state.counters["file"] = static_cast<double>(file_size);
}

void BM_Memcpy24(benchmark::State& state) {
  Surface s(24);
  Bytes src(s.mem.size(), 7);
  for (auto _ : state) {
    std::memcpy(s.mem.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  Finish(state, s, src.size());
}

void BM_Memcpy8(benchmark::State& state) {
  Surface s(8);
  Bytes src(s.mem.size(), 7);
  for (auto _ : state) {
    std::memcpy(s.mem.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  Finish(state, s, src.size());
}

// The LZSS decoder on the same 24-bit pixels: the speed PT1 version 0 is
// measured against.
void BM_LzssSamePixels(benchmark::State& state) {
  Picture p = Scenery(false, 0);
  Bytes member = LzssPack(p.bgr.data(), p.bgr.size());
  Surface s(24);
  for (auto _ : state) {
    LzssDecode(member.data(), member.size(), s.mem.data(), s.mem.size());
    benchmark::ClobberMemory();
  }
  Finish(state, s, member.size());
}

void Bmp(benchmark::State& state, bool indexed, int32_t key) {
  Picture p = Scenery(indexed, 256);
  Bytes file;
  std::string why;
  EncodeBmp(p, indexed ? 8 : 24, &file, &why);
  // The target has 24 bits even for an indexed file, so BM_Bmp8 also pays for turning indexes into
  // colours.
  Surface s(24);
  for (auto _ : state) {
    Dib d;
    ReadBmpFile(file, DibUse::kTrueColour, &d);
    benchmark::DoNotOptimize(DrawDib(d, s.Target(), 0, 0, key));
    benchmark::ClobberMemory();
  }
  Finish(state, s, file.size());
}
void BM_Bmp24(benchmark::State& s) { Bmp(s, false, -1); }
// No pixel of Scenery has this grey: where blue is 230, red is at most 180. The run therefore
// shows the cost of testing for the key, not the gain from skipped pixels.
void BM_Bmp24Keyed(benchmark::State& s) { Bmp(s, false, 0x00e6e6e6); }
void BM_Bmp8(benchmark::State& s) { Bmp(s, true, -1); }

void Pt1(benchmark::State& state, int version, bool keyed) {
  Picture p = Scenery(false, 0);
  // Version 1 is given a grey picture: green and red take the blue value, so 230, 220, 180 becomes
  // 230 three times. The comparison after the loop uses these changed pixels.
  if (version == 1)
    for (size_t i = 0; i < p.bgr.size(); i += 3) p.bgr[i + 1] = p.bgr[i + 2] = p.bgr[i];
  EncodeOptions o;
  o.pt1_version = version;
  Bytes file;
  std::string why;
  EncodePt1(p, o, &file, &why);
  Surface s(24);
  Pt1Key key{keyed, 0xe6e6e6};
  for (auto _ : state) {
    PixelRect r;
    benchmark::DoNotOptimize(DrawPt1Pixels(file, s.Target(), 0, 0, key, kPt1Grey, &r));
    benchmark::ClobberMemory();
  }
  // A keyed draw may leave pixels of the target alone, so only the runs without a key are
  // compared.
  if (std::memcmp(s.mem.data(), p.bgr.data(), p.bgr.size()) != 0 && !keyed)
    state.SkipWithError("decode differs from the picture");
  Finish(state, s, file.size());
}
void BM_Pt1Version0(benchmark::State& s) { Pt1(s, 0, false); }
void BM_Pt1Version0Keyed(benchmark::State& s) { Pt1(s, 0, true); }
void BM_Pt1Version1(benchmark::State& s) { Pt1(s, 1, false); }
void BM_Pt1Version2(benchmark::State& s) { Pt1(s, 2, false); }
void BM_Pt1Version2Keyed(benchmark::State& s) { Pt1(s, 2, true); }

void Grph(benchmark::State& state, bool g256) {
  // The count limits the indexes to 0 to 15 for the 16-colour format.
  Picture p = Scenery(true, g256 ? 256 : 16);
  Bytes file;
  std::string why;
  if (g256 ? !EncodeGrph256(p, {}, &file, &why) : !EncodeGrph16(p, {}, &file, &why)) state.SkipWithError(why.c_str());
  // The header is read once, ahead of the loop, so only drawing is timed; Bmp parses its file on
  // every pass.
  GrphHeader h;
  if (g256) {
    ReadGrph256Header(file, &h);
  } else {
    ReadGrph16Header(file, &h);
  }
  Surface s(8);
  for (auto _ : state) {
    PixelRect r;
    benchmark::DoNotOptimize(g256 ? DrawGrph256(file, h, s.Target(), 0, 0, -1, 0, &r)
                                  : DrawGrph16(file, h, s.Target(), 0, 0, -1, 0, &r));
    benchmark::ClobberMemory();
  }
  // The surface has 8 bits a pixel, so it holds plain indexes and must equal the picture byte for
  // byte.
  if (s.mem != p.index) state.SkipWithError("decode differs from the picture");
  Finish(state, s, file.size());
}
void BM_Grph256(benchmark::State& s) { Grph(s, true); }
void BM_Grph16(benchmark::State& s) { Grph(s, false); }

}  // namespace

BENCHMARK(BM_Memcpy24);
BENCHMARK(BM_Memcpy8);
BENCHMARK(BM_LzssSamePixels);
BENCHMARK(BM_Bmp24);
BENCHMARK(BM_Bmp24Keyed);
BENCHMARK(BM_Bmp8);
BENCHMARK(BM_Pt1Version0);
BENCHMARK(BM_Pt1Version0Keyed);
BENCHMARK(BM_Pt1Version1);
BENCHMARK(BM_Pt1Version2);
BENCHMARK(BM_Pt1Version2Keyed);
BENCHMARK(BM_Grph256);
BENCHMARK(BM_Grph16);
