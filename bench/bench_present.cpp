// What the screen costs per engine step: a whole 640 x 480 frame with four
// layers refreshed, composed and handed to the host; the palette step of a
// fade; a small change; and a screenshot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/present.h"

namespace {

constexpr int kW = 640, kH = 480;

// Window 0 (8-bit) under three display windows: 24-bit, 8-bit, 24-bit.
struct Screen {
  HeadlessHost host;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>();
  Engine& e = *owned;
  Screen() {
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    e.script.vars.table.assign(1100, 0);
    e.script.vars.table[1000] = 128;  // a level that mixes every entry
    e.script.vars.table[1003] = 128;
    e.runtime.window.surface_w = kW;
    e.runtime.window.surface_h = kH;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    CreateMainSurface(e, kW, kH);
    host.CreateMainWindow("bench", kW, kH);
    for (int i = 10; i < 246; ++i) SetPaletteEntry(e, i, i * 0x010307u);
    ApplyPalette(e);
    struct Layer {
      int n, x, y, w, h, depth;
    } layers[] = {{1, 40, 40, 320, 240, 24}, {2, 300, 200, 200, 150, 8}, {3, 400, 60, 160, 120, 24}};
    for (const Layer& l : layers) {
      create_window(e, l.n, 1, 0, l.x, l.y, l.w, l.h, 0, 0);
      if (l.depth == 24) CreateDIB(e, l.n, e.graphics.palette.current, 24);
    }
    for (int n = 0; n <= 3; ++n) {
      Surface& s = *e.graphics.windows[n].surface;
      uint32_t seed = 31u * (n + 1);
      for (size_t i = 0; i < s.size; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.pixels[i] = static_cast<uint8_t>(seed >> 16);
      }
    }
    RefreshAll();
    PresentAfterStep(e);
  }
  void RefreshAll() {
    for (int n = 0; n <= 3; ++n) RefreshRect(e, {n, {0, 0, kW, kH}});
  }
};

void Frame(benchmark::State& st) { st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * 3); }

// Every layer refreshed from its surface (8-bit through the colour table),
// the whole canvas composed and presented.
void BM_PresentFullFrame(benchmark::State& st) {
  Screen s;
  for (auto _ : st) {
    s.RefreshAll();
    PresentAfterStep(s.e);
    benchmark::DoNotOptimize(s.host.frame.data());
  }
  Frame(st);
}

// One tick of a palette fade: the level moves, the 8-bit layers are
// converted again, the canvas composed and presented.
void BM_PresentPaletteStep(benchmark::State& st) {
  Screen s;
  int32_t level = 128;
  for (auto _ : st) {
    level = level == 128 ? 120 : 128;
    s.e.script.vars.table[1000] = level;
    ApplyPaletteLevel(s.e);
    ApplyPalette(s.e);
    PresentAfterStep(s.e);
    benchmark::DoNotOptimize(s.host.frame.data());
  }
  Frame(st);
}

// A 32 x 32 fill on window 0: only its rectangle is composed; the host is
// handed the canvas.
void BM_PresentSmallChange(benchmark::State& st) {
  Screen s;
  int32_t colour = 10;
  for (auto _ : st) {
    colour = colour == 10 ? 11 : 10;
    Cls(s.e, 0, colour, ColourForm::kIndex, {0, {300, 220, 32, 32}}, Refresh::kYes);
    PresentAfterStep(s.e);
    benchmark::DoNotOptimize(s.host.frame.data());
  }
}

// Nothing changed: the step presents nothing.
void BM_PresentUnchanged(benchmark::State& st) {
  Screen s;
  for (auto _ : st) {
    PresentAfterStep(s.e);
    benchmark::DoNotOptimize(s.host.frame.data());
  }
}

// The composed picture as a PNG file (noise: the worst case for the encoder).
void BM_ScreenshotPng(benchmark::State& st) {
  Screen s;
  std::string path = "/tmp/qelbo-bench-" + std::to_string(getpid()) + ".png";
  std::string why;
  for (auto _ : st) benchmark::DoNotOptimize(WriteScreenshot(s.e, path, &why));
  unlink(path.c_str());
  Frame(st);
}

}  // namespace

BENCHMARK(BM_PresentFullFrame);
BENCHMARK(BM_PresentPaletteStep);
BENCHMARK(BM_PresentSmallChange);
BENCHMARK(BM_PresentUnchanged);
BENCHMARK(BM_ScreenshotPng);
