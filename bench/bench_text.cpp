// What text costs: a page of message text laid out and drawn at once into a
// 24-bit window, plain and with shadow and double size; one glyph rendered
// by the font (the cache cleared each time) against one taken from the cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "text/glyph_cache.h"
#include "text/kanji_window.h"
#include "text/message.h"
#include "text/text_area.h"
#include "text/text_window.h"

namespace {

struct TextBench {
  HeadlessHost host;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>();
  Engine& e = *owned;
  std::string page;
  TextBench() {
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    e.script.vars.table.assign(2000, 0);
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    CreateMainSurface(e, 640, 480);
    InitTextWindow(e, 1280, 960);
    create_window(e, 1, 0, 0, 0, 0, 560, 150, 0, 0);
    CreateDIB(e, 1, e.graphics.palette.current, 24);
    e.script.vars.table[1017] = 255;
    // Four lines of 28 full-width characters (CP932 あ-ん over and over).
    for (int i = 0; i < 4 * 28; ++i) {
      page += static_cast<char>(0x82);
      page += static_cast<char>(0x9F + i % 83);
    }
  }
  void Page() {
    SetTextArea(e, 1, 0, 0, 560, 150);
    PutMessage(e, 1, page.c_str());
  }
};

void BM_PagePlain(benchmark::State& st) {
  TextBench b;
  for (auto _ : st) b.Page();
  st.SetItemsProcessed(st.iterations() * 112);
}
BENCHMARK(BM_PagePlain);

void BM_PageShadowDoubleSize(benchmark::State& st) {
  TextBench b;
  b.e.script.vars.table[1020] = 3;
  SetTextFont(b.e, 16, 2);
  for (auto _ : st) b.Page();
  st.SetItemsProcessed(st.iterations() * 112);
}
BENCHMARK(BM_PageShadowDoubleSize);

void BM_GlyphRendered(benchmark::State& st) {
  TextBench b;
  for (auto _ : st) {
    ClearGlyphCache(b.e.text.glyph_cache);
    benchmark::DoNotOptimize(CachedGlyph(b.e.text.glyph_cache, 0, 24, 0x88A0).advance);
  }
}
BENCHMARK(BM_GlyphRendered);

void BM_GlyphCached(benchmark::State& st) {
  TextBench b;
  for (auto _ : st) benchmark::DoNotOptimize(CachedGlyph(b.e.text.glyph_cache, 0, 24, 0x88A0).advance);
}
BENCHMARK(BM_GlyphCached);

}  // namespace
