// Full-screen (640 x 480) fills, copies, keyed copies, tone and blend copies
// and the composition of a frame, beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"

namespace {

// Times the drawing calls on full-size surfaces, with memcpy of equal byte counts as the
// yardstick. Bench sets up an engine with a main surface and five memory surfaces full of noise.
// Run makes a new Bench, calls the given lambda once per pass and reports a byte rate from the
// depth it is told. The lambdas name surfaces by window number, so the numbers and depths set up
// in Bench must agree with those calls.
constexpr int kW = 640, kH = 480;

struct Bench {
  HeadlessHost host;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>();
  // Refers into owned, which has to be declared first because members are initialised in
  // declaration order.
  Engine& e = *owned;
  Bench() {
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    e.script.vars.table.assign(1100, 0);
    e.script.vars.table[1000] = 256;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    CreateMainSurface(e, kW, kH);
    for (int i = 0; i < 256; ++i) SetPaletteEntry(e, i, i * 0x010307u);
    // 1, 2: 8-bit memory surfaces; 3, 4, 5: 24-bit memory surfaces.
    for (int n = 1; n <= 5; ++n) {
      create_window(e, n, 0, 0, 0, 0, kW, kH, 0, 0);
      if (n >= 3) CreateDIB(e, n, e.graphics.palette.current, 24);
      // Looked up after CreateDIB, so that for windows 3 to 5 the noise goes into the 24-bit
      // pixels.
      Surface& s = *e.graphics.windows[n].surface;
      uint32_t seed = 17u * n;
      for (size_t i = 0; i < s.size; ++i) {
        // A linear congruential generator, seeded differently for each window. The byte is taken
        // from bit 16 upwards because the low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        s.pixels[i] = static_cast<uint8_t>(seed >> 16);
      }
    }
  }
};

void Memcpy(benchmark::State& st, size_t bytes) {
  // Both vectors are filled here, so their pages are already in memory when timing starts.
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    // Makes the compiler treat the copied bytes as read, or it could drop the copy.
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes));
}
void BM_Memcpy8(benchmark::State& st) { Memcpy(st, size_t{kW} * kH); }
void BM_Memcpy24(benchmark::State& st) { Memcpy(st, size_t{kW} * kH * 3); }

template <class F>
void Run(benchmark::State& st, int depth, F f) {
  // A new engine for each call gives every benchmark the same starting pixels, whatever ran before
  // it.
  Bench b;
  for (auto _ : st) {
    f(b.e);
    benchmark::ClobberMemory();
  }
  // One pass counts 307200 bytes at depth 8 and 921600 at depth 24. The cast comes first so that
  // the whole product is 64-bit.
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * (depth / 8));
}

void BM_Fill8(benchmark::State& st) {
  Run(st, 8, [](Engine& e) { Cls(e, 0, 7, ColourForm::kIndex, {1, {0, 0, kW, kH}}, Refresh::kNo); });
}
void BM_Fill24(benchmark::State& st) {
  Run(st, 24, [](Engine& e) { Cls(e, 0, 0x123456, ColourForm::kColorref, {3, {0, 0, kW, kH}}, Refresh::kNo); });
}
void BM_Copy8(benchmark::State& st) {
  Run(st, 8, [](Engine& e) { CopyRect(e, 0, -1, ColourForm::kIndex, {1, {0, 0, kW, kH}}, {2, 0, 0}, Refresh::kNo); });
}
void BM_Copy24(benchmark::State& st) {
  Run(st, 24, [](Engine& e) { CopyRect(e, 0, -1, ColourForm::kIndex, {3, {0, 0, kW, kH}}, {4, 0, 0}, Refresh::kNo); });
}
void BM_KeyCopy8(benchmark::State& st) {
  // In the noise, roughly one pixel in 256 equals key 5.
  Run(st, 8, [](Engine& e) { CopyRect(e, 0, 5, ColourForm::kIndex, {1, {0, 0, kW, kH}}, {2, 0, 0}, Refresh::kNo); });
}
void BM_KeyCopy24(benchmark::State& st) {
  Run(st, 24, [](Engine& e) {
    CopyRect(e, 0, 0x123456, ColourForm::kColorref, {3, {0, 0, kW, kH}}, {4, 0, 0}, Refresh::kNo);
  });
}
void BM_Convert24From8(benchmark::State& st) {
  // Surface 1 has 8 bits a pixel and surface 4 has 24; the depth given to Run counts the 24-bit
  // side.
  Run(st, 24, [](Engine& e) { CopyRect(e, 0, -1, ColourForm::kIndex, {1, {0, 0, kW, kH}}, {4, 0, 0}, Refresh::kNo); });
}
void BM_ToneCopy(benchmark::State& st) {
  Run(st, 24, [](Engine& e) { ToneCopy(e, 0x406080, {3, {0, 0, kW, kH}}, {4, 0, 0}, Refresh::kNo); });
}
void BM_BlendCopy(benchmark::State& st) {
  Run(st, 24, [](Engine& e) { BlendCopy(e, 0x406080, {3, {0, 0, kW, kH}}, {4, 0, 0}, {5, 0, 0}, Refresh::kNo); });
}
// A full refresh of the 8-bit main window (conversion through its colour
// table) and the composition of the whole canvas.
void BM_ComposeFrame8(benchmark::State& st) {
  Run(st, 24, [](Engine& e) {
    RefreshRect(e, {0, {0, 0, kW, kH}});
    benchmark::DoNotOptimize(ComposeFrame(e).bits);
  });
}
// Composition alone, with one 24-bit display window over half the screen.
void BM_ComposeOnly(benchmark::State& st) {
  Bench b;
  create_window(b.e, 6, 1, 0, 100, 100, 320, 240, 0, 0);
  CreateDIB(b.e, 6, b.e.graphics.palette.current, 24);
  for (auto _ : st) {
    // Marked again on each pass so that every composition covers the whole canvas, not just what
    // changed since the last one.
    MarkAllDirty(b.e);
    benchmark::DoNotOptimize(ComposeFrame(b.e).bits);
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * 3);
}

}  // namespace

BENCHMARK(BM_Memcpy8);
BENCHMARK(BM_Memcpy24);
BENCHMARK(BM_Fill8);
BENCHMARK(BM_Fill24);
BENCHMARK(BM_Copy8);
BENCHMARK(BM_Copy24);
BENCHMARK(BM_KeyCopy8);
BENCHMARK(BM_KeyCopy24);
BENCHMARK(BM_Convert24From8);
BENCHMARK(BM_ToneCopy);
BENCHMARK(BM_BlendCopy);
BENCHMARK(BM_ComposeFrame8);
BENCHMARK(BM_ComposeOnly);
