// 640 x 480 worth of sprite draws (64 x 48 sprites, a quarter of their
// pixels keyed, 8- and 24-bit), chip draws, and one animation tick with 32
// busy slots, beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/anime.h"
#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"

namespace {

// Times sprite, chip and animation drawing and reports bytes per second, to be set beside a memcpy
// of as many bytes. Bench fills two source windows with noise and captures them into sprite and
// chip slots before timing starts; the sprite and chip loops then draw from those slots into
// windows 2 and 4. The byte counts cover whole sprites, keyed pixels included.
constexpr int kW = 640, kH = 480, kSw = 64, kSh = 48;
constexpr int kTiles = (kW / kSw) * (kH / kSh);  // 100 draws cover the screen

// Members are destroyed in reverse order, so the engine goes before the host whose services it was
// given; e must stay below owned, which it refers to.
struct Bench {
  HeadlessHost host;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>();
  Engine& e = *owned;
  Bench() {
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    // The table has to reach past index 1000 before the next line writes there.
    e.script.vars.table.assign(1100, 0);
    e.script.vars.table[1000] = 256;
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    CreateMainSurface(e, kW, kH);
    // 1: 8-bit source, 2: 8-bit target, 3: 24-bit source, 4: 24-bit target.
    for (int n = 1; n <= 4; ++n) {
      create_window(e, n, 0, 0, 0, 0, kW, kH, 0, 0);
      if (n >= 3) CreateDIB(e, n, e.graphics.palette.current, 24);
    }
    uint32_t seed = 5;
    for (int y = 0; y < kSh; ++y)
      for (int x = 0; x < kSw; ++x) {
        seed = seed * 1103515245u + 12345u;
        // Two bits of the noise being zero picks about one pixel in four. The others get 1 +
        // (0..254), so 0 marks keyed pixels and nothing else. The fixed seed gives the same
        // picture on every run.
        bool key = (seed >> 20) % 4 == 0;
        e.graphics.windows[1].surface->pixels[y * e.graphics.windows[1].surface->stride + x] =
            key ? 0 : static_cast<uint8_t>(1 + (seed >> 16) % 255);
        uint8_t* p = e.graphics.windows[3].surface->pixels.get() + y * e.graphics.windows[3].surface->stride + x * 3;
        p[0] = p[1] = p[2] = key ? 0 : static_cast<uint8_t>(1 + (seed >> 16) % 255);
      }
    static_cast<void>(SpriteAlloc(e, 1 << 20));
    static_cast<void>(ChipAlloc(e, 1 << 20));
    // Slot 0 takes the 8-bit picture of window 1 and slot 1 the 24-bit one of window 3, for
    // sprites and chips alike; the draws below name these slots.
    GetSprite08(e, 1, 0, 0, 0, 0, kSw, kSh);
    GetSprite24(e, 3, 1, 0, 0, 0, kSw, kSh);
    GetChip(e, 1, 0, 0, 0, 0, kSw, kSh);
    GetChip(e, 3, 1, 0, 0, 0, kSw, kSh);
  }
};

void Memcpy(benchmark::State& st, size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), bytes);
    // Without these two calls the compiler could drop the copy, since nothing reads b.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(bytes));
}
void BM_Memcpy8(benchmark::State& st) { Memcpy(st, size_t{kW} * kH); }
void BM_Memcpy24(benchmark::State& st) { Memcpy(st, size_t{kW} * kH * 3); }

template <class F>
void Screen(benchmark::State& st, int bpp, F draw) {
  Bench b;
  for (auto _ : st) {
    for (int y = 0; y < kH; y += kSh)
      for (int x = 0; x < kW; x += kSw) draw(b.e, x, y);
    benchmark::ClobberMemory();
  }
  // bpp is bytes per pixel of the target, not bits: 3 gives 640 * 480 * 3 = 921600 bytes an
  // iteration.
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kW * kH * bpp);
}

void BM_Sprite8Keyed(benchmark::State& st) {
  Screen(st, 1, [](Engine& e, int x, int y) { PutSprite08(e, 0, 2, x, y, 0); });
}
void BM_Sprite8KeyedInto24(benchmark::State& st) {
  Screen(st, 3, [](Engine& e, int x, int y) { PutSprite08(e, 0, 4, x, y, 0); });
}
void BM_Sprite24Keyed(benchmark::State& st) {
  Screen(st, 3, [](Engine& e, int x, int y) { PutSprite24(e, 1, 4, x, y, 0); });
}
void BM_Chip8Keyed(benchmark::State& st) {
  Screen(st, 1, [](Engine& e, int x, int y) { PutChip(e, 0, 2, x, y, -1, 0, 0, -1, -1, 0); });
}
void BM_Chip24Keyed(benchmark::State& st) {
  Screen(st, 3, [](Engine& e, int x, int y) { PutChip(e, 1, 4, x, y, -1, 0, 0, -1, -1, 0); });
}

// 32 slots, each drawing its 64 x 48 sprite once per tick and waiting.
void BM_AnimeTick32Slots(benchmark::State& st) {
  Bench b;
  ResetAnime(b.e);
  b.e.script.general.anime_enabled = 1;
  b.e.graphics.anime.slots_run = kAnimeSlots;
  for (int n = 0; n < kAnimeSlots; ++n) {
    AnimeSlot& s = b.e.graphics.anime.slots[n];
    // Ten slots to a row keep the sprites from overlapping: slot 31 draws at x = 1 * 64, y = 3 *
    // 48.
    const int32_t p[] = {0, 2, (n % 10) * kSw, (n / 10) * kSh, 0, -2, 0, -3, 0};
    std::memcpy(s.data, p, sizeof p);
    s.phase_mask = 0xfff;
    // The slot is restarted only once its program and mask are in place.
    AnimeRestart(b.e, n);
  }
  for (auto _ : st) {
    AnimeTick(b.e);
    benchmark::ClobberMemory();
  }
  // One byte per pixel, the same total as the memcpy beside it: 32 * 64 * 48 = 98304 a tick.
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * kAnimeSlots * kSw * kSh);
}
void BM_MemcpyTick32Slots(benchmark::State& st) { Memcpy(st, size_t{kAnimeSlots} * kSw * kSh); }

}  // namespace

BENCHMARK(BM_Memcpy8);
BENCHMARK(BM_Memcpy24);
BENCHMARK(BM_Sprite8Keyed);
BENCHMARK(BM_Sprite8KeyedInto24);
BENCHMARK(BM_Sprite24Keyed);
BENCHMARK(BM_Chip8Keyed);
BENCHMARK(BM_Chip24Keyed);
BENCHMARK(BM_AnimeTick32Slots);
BENCHMARK(BM_MemcpyTick32Slots);
