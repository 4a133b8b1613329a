// Random sequences of chip and sprite captures and draws, bank allocations,
// damaged bank bytes, animation slot programs run for many ticks and icon
// programs and hit lists run from a random icon data block, on a
// fresh engine with windows of both depths. Nothing may crash, hang or
// touch memory outside a surface or a bank.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/anime.h"
#include "graphics/blit.h"
#include "graphics/icon_lib.h"
#include "graphics/palette.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"

namespace {

// A cursor over the fuzz input that does not own the bytes. Once they run out every read gives 0,
// so the decoders below need no length checks and an operation cut short still finishes with zero
// operands.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  // The top two bits of the first byte choose the kind of value: a signed byte, 0 to 39, a signed
  // 16-bit number, or an extreme picked by the low three bits. So 0xC1 gives 3 and index 1,
  // INT32_MAX.
  int32_t Coord() {
    uint8_t k = Byte();
    switch (k >> 6) {
      case 0:
        return static_cast<int8_t>(Byte());
      case 1:
        return Byte() % 40;
      case 2:
        return static_cast<int16_t>(Byte() | (Byte() << 8));
      default: {
        static constexpr int32_t kEdge[] = {INT32_MIN, INT32_MAX, -1, 0, 16384, -2, 1 << 30, -(1 << 30)};
        return kEdge[k & 7];
      }
    }
  }
  // Mostly 0 to 4, which covers the four windows created below; a byte whose remainder is 7 takes
  // the next byte as a signed number, so negative and unused windows are tried too.
  int Window() { return Byte() % 8 == 7 ? static_cast<int8_t>(Byte()) : Byte() % 5; }
  // Kept mostly within 0 to 11 so that captures, draws and frees often meet on the same entry.
  int32_t Number() { return Byte() % 16 == 15 ? Coord() : Byte() % 12; }
  int32_t Word() { return static_cast<int32_t>(Byte() | (Byte() << 8) | (Byte() << 16) | (uint32_t{Byte()} << 24)); }
  int32_t Key() {
    uint8_t k = Byte() % 4;
    return k == 0 ? -1 : k == 1 ? -2 : k == 2 ? Byte() : Word();
  }
  // A record word: mostly valid codes and small operands.
  int32_t RecordWord() {
    // A quarter of the words are 0 down to -46, a quarter 0 to 7, and the rest go through Coord,
    // extremes included.
    uint8_t k = Byte() % 4;
    if (k == 0) return -static_cast<int32_t>(Byte() % 47);
    if (k == 1) return Byte() % 8;
    return Coord();
  }
};

void Capture(Engine& e, Input& in) {
  int w = in.Window();
  int32_t n = in.Number(), key = in.Key();
  int32_t x = in.Coord(), y = in.Coord(), cw = in.Coord(), ch = in.Coord();
  switch (in.Byte() % 3) {
    case 0:
      GetChip(e, w, n, key, x, y, cw, ch);
      break;
    case 1:
      GetSprite08(e, w, n, key, x, y, cw, ch);
      break;
    default:
      GetSprite24(e, w, n, key, x, y, cw, ch);
      break;
  }
}

void Draw(Engine& e, Input& in) {
  int32_t n = in.Number();
  int w = in.Window();
  int32_t x = in.Coord(), y = in.Coord();
  int ref = in.Byte() & 1;
  switch (in.Byte() % 4) {
    case 0:
      PutChip(e, n, w, x, y, in.Key(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), ref);
      break;
    case 1: {
      int32_t pieces[18];
      // Entry numbers and key values are mixed at random over the 18 pieces; the two small
      // arguments in the call below each range from -1 to 7.
      for (int32_t& p : pieces) p = in.Byte() & 1 ? in.Number() : in.Key();
      DrawChipFrame(e, w, x, y, in.Byte() % 9 - 1, in.Byte() % 9 - 1, pieces, ref);
      break;
    }
    case 2:
      PutSprite08(e, n, w, x, y, ref);
      break;
    default:
      PutSprite24(e, n, w, x, y, ref);
      break;
  }
}

// A bank block as a damaged save would leave it: a few bytes changed.
void Damage(SpriteBank& b, Input& in) {
  // A bank without a block has nothing to change, and a zero capacity would make the remainder
  // below a division by zero.
  if (!b.block || !b.capacity) return;
  // The loop runs down to and including 0, so one to four bytes change. The remainder keeps each
  // write inside the block.
  for (int k = in.Byte() % 4; k >= 0; --k) b.block.get()[in.Word() % b.capacity] = in.Byte();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Declared before the engine, so it is destroyed after it and outlives the user of its services.
  HeadlessHost host;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  auto& vars = e.script.vars.table;
  vars.assign(1100, 0);
  vars[1000] = vars[1003] = 256;
  vars[1002] = 0xffffff;
  vars[1004] = 8;
  InitWindowTable(e);
  InitPalette(e);
  ResetBlitState(e);
  CreateMainSurface(e, 64, 48);
  Input in{data, size};
  for (int n = 1; n <= 4; ++n) {
    create_window(e, n, n & 1, 0, 0, 0, 8 + in.Byte() % 40, 8 + in.Byte() % 40, 0, 0);
    // Windows 3 and 4 are given 24-bit surfaces, while 1 and 2 keep what create_window made.
    if (n > 2) CreateDIB(e, n, e.graphics.palette.current, 24);
  }
  ResetAnime(e);
  e.script.general.anime_enabled = 1;
  // Both limits matter: 200 operations bound a long input, and an empty one ends the run instead
  // of repeating operation 0.
  for (int op = 0; op < 200 && in.n; ++op) {
    switch (in.Byte() % 10) {
      case 0: {
        int32_t s = in.Byte() % 8 == 0 ? in.Coord() : in.Byte() * 32;
        // Only the upper end is held, to 1 MiB, to keep memory use small; negative sizes still
        // reach the allocators.
        if (s > (1 << 20)) s = 1 << 20;
        if (in.Byte() & 1)
          static_cast<void>(ChipAlloc(e, s));
        else
          static_cast<void>(SpriteAlloc(e, s));
        break;
      }
      case 1:
      case 2:
        Capture(e, in);
        break;
      case 3:
      case 4:
        Draw(e, in);
        break;
      case 5:
        BankFree(in.Byte() & 1 ? e.graphics.sprites.chips : e.graphics.sprites.sprites, in.Number());
        break;
      case 6:
        Damage(in.Byte() & 1 ? e.graphics.sprites.chips : e.graphics.sprites.sprites, in);
        break;
      case 7: {
        int slot = in.Byte() % kAnimeSlots;
        AnimeSlot& s = e.graphics.anime.slots[slot];
        // Writing starts either near the front or within the last 20 words, so programs that run
        // up to the end of the slot are tried. The loop's test on the index stops the writes at
        // kAnimeWords.
        int at = in.Byte() % 2 ? in.Byte() : kAnimeWords - 1 - in.Byte() % 20;
        for (int k = in.Byte() % 40; k > 0 && at < kAnimeWords; --k) s.data[at++] = in.RecordWord();
        s.phase_mask = in.Byte() & 1 ? 0xfff : in.Word();
        if (in.Byte() & 1)
          AnimeRestart(e, slot);
        else
          s.cursor = in.Byte() & 1 ? in.Byte() : in.Coord();
        // The remainder keeps the sign, so the count lies between -33 and 33.
        e.graphics.anime.slots_run = static_cast<int8_t>(in.Byte()) % 34;
        break;
      }
      case 8:
        for (int k = in.Byte() % 40; k > 0; --k) AnimeTick(e);
        break;
      default: {
        IconState& ic = e.graphics.icons;
        if (in.Byte() % 4 == 0) static_cast<void>(IconAlloc(e, in.Byte() % 8 == 0 ? in.Byte() % 7 : in.Byte() * 8));
        // The index is tested against the current block on each step, so a small block takes only
        // the words that fit.
        for (int64_t k = in.Byte() % 40, at = in.Byte(); k > 0 && at < IconWords(ic); --k)
          ic.data[at++] = in.RecordWord();
        static_cast<void>(RunIconProgram(e, in.Byte() % 8 == 0 ? in.Coord() : in.Byte()));
        static_cast<void>(IconListHit(ic, in.Byte() % 8 == 0 ? in.Coord() : in.Byte(), in.Coord(), in.Coord()));
        break;
      }
    }
  }
  ReleaseIcons(e);
  ReleaseWindows(e);
  return 0;
}
