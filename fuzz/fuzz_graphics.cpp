// Random sequences of window, blit, palette and transition operations with
// random rectangles and window numbers on a fresh engine. Nothing may crash
// or touch memory outside a surface.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "text/text_area.h"

namespace {

// Turns the input bytes into a run of at most 150 operations on one engine. A small reader hands
// out bytes as coordinates, sizes and window numbers; the entry point sets up variables, tables
// and a 96 by 64 main surface, then lets one byte pick each operation and the bytes after it the
// operands. Windows, palette and run modes carry over, so an operation meets whatever state the
// earlier ones left. Drawn results are not compared with anything.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    // An exhausted input yields zeros and leaves p alone, so an operation cut short by the end of
    // the data still gets all its operands.
    if (!n) return 0;
    --n;
    return *p++;
  }
  // Mostly small coordinates, sometimes extreme ones.
  int32_t Coord() {
    // The top two bits choose the range: -128 to 127, multiples of 3 up to 765, any signed 16-bit
    // value, or the edge list, indexed by the low three bits. So 0xC1 gives INT32_MAX without
    // reading another byte.
    uint8_t k = Byte();
    switch (k >> 6) {
      case 0:
        return static_cast<int8_t>(Byte());
      case 1:
        return Byte() * 3;
      case 2:
        return static_cast<int16_t>(Byte() | (Byte() << 8));
      default: {
        static constexpr int32_t kEdge[] = {INT32_MIN, INT32_MAX, -1, 0, 16384, 16385, 1 << 30, -(1 << 30)};
        return kEdge[k & 7];
      }
    }
  }
  // Six first bytes in 256 give 17000; the rest take a second byte for -2 to 87, so zero and
  // negative sizes come up too.
  int32_t Size() { return Byte() < 250 ? Byte() % 90 - 2 : 17000; }
  // About one first byte in twelve leads to an even number from -100 to 410: 23 followed by 0
  // gives -100. Otherwise the number is 0 to 7, which makes operations meet on the same few
  // windows.
  int Window() { return static_cast<int>(Byte() % 12) == 11 ? Byte() * 2 - 100 : Byte() % 8; }
  int32_t Word() { return static_cast<int32_t>(Byte() | (Byte() << 8) | (Byte() << 16) | (uint32_t{Byte()} << 24)); }
};

void Member(Engine& e, Input& in) {
  uint8_t k = in.Byte() % 13;
  // The shared operands are drawn before the switch, whether or not the chosen call uses them;
  // only cases 2 and 3 read one more word.
  int a = in.Window(), b = in.Window(), m = in.Window(), d = in.Window();
  int32_t ax = in.Coord(), ay = in.Coord(), bx = in.Coord(), by = in.Coord();
  int32_t w = in.Coord(), h = in.Coord(), dx = in.Coord(), dy = in.Coord();
  int32_t v = in.Word(), key = in.Byte() & 1 ? -1 : in.Word();
  Refresh ref = in.Byte() & 1 ? Refresh::kYes : Refresh::kNo;
  // The remainder keeps the sign, so ch runs from -3 to 3, and the derived ch + 1 and 2 - ch
  // stretch the channel numbers to -2 and 5.
  int32_t ch = static_cast<int8_t>(in.Byte()) % 4;
  switch (k) {
    case 0:
      ToneCopy(e, v, {a, {ax, ay, w, h}}, {d, dx, dy}, ref);
      break;
    case 1:
      ToneUnderKey(e, v, key, {a, {ax, ay, w, h}}, {d, dx, dy}, ref);
      break;
    case 2:
      ToneKeyCopy(e, v, key, in.Word(), {a, {ax, ay, w, h}}, {d, dx, dy}, ref);
      break;
    case 3:
      ToneCompose(e, v, key, in.Word(), {a, {ax, ay, w, h}}, {b, bx, by}, {d, dx, dy}, ref);
      break;
    case 4:
      BlendCopy(e, v, {a, {ax, ay, w, h}}, {b, bx, by}, {d, dx, dy}, ref);
      break;
    case 5:
      MaskBlend(e, {a, {ax, ay, w, h}}, {b, bx, by}, {m, ax, by}, {d, dx, dy}, ref);
      break;
    case 6:
      MaskBlendChannel(e, ch, {a, {ax, ay, w, h}}, {b, bx, by}, {m, bx, ay}, {d, dx, dy}, ref);
      break;
    case 7:
      MaskMin(e, ch, {a, {ax, ay, w, h}}, ch + 1, {b, bx, by}, ch, {d, dx, dy}, ref);
      break;
    case 8:
      MaskMinInPlace(e, ch, {a, {ax, ay, w, h}}, 2 - ch, {d, dx, dy}, ref);
      break;
    case 9:
      SelfBlend(e, {a, {ax, ay, w, h}}, {b, bx, by}, {d, dx, dy}, ref);
      break;
    case 10:
      SelfBlendInPlace(e, {a, {ax, ay, w, h}}, {d, dx, dy}, ref);
      break;
    case 11:
      CmpCopy(e, {a, {ax, ay, w, h}}, {b, bx, by}, {d, dx, dy}, ref);
      break;
    default:
      ShowRectOn(e, {a, {ax, ay, w, h}}, {d, dx, dy});
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessHost host;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  auto& vars = e.script.vars.table;
  // The table is sized directly here and must reach past index 1024, the highest one written
  // below.
  vars.assign(1100, 0);
  vars[1000] = vars[1003] = 256;
  vars[1002] = 0xffffff;
  vars[1004] = 8;
  InitWindowTable(e);
  InitPalette(e);
  ResetBlitState(e);
  RegisterTransitionModes(e);
  CreateMainSurface(e, 96, 64);
  Input in{data, size};
  // The count bounds the work for long inputs; short ones stop once no bytes are left.
  for (int op = 0; op < 150 && in.n; ++op) {
    switch (in.Byte() % 17) {
      case 0: {
        int n = in.Window();
        uint32_t type = in.Byte() & 1;
        uint32_t z = in.Byte() % 4;
        int32_t x = in.Coord(), y = in.Coord(), w = in.Size(), h = in.Size();
        create_window(e, n, type, z, x, y, w, h, static_cast<uint32_t>(in.Word()), 0);
        break;
      }
      case 1: {
        int n = in.Window();
        uint8_t d = in.Byte();
        // Half the values of d ask for 24 bits and a quarter for 8; the others pass d itself, a
        // multiple of 4 such as 0, 16 or 252, so unusual depths reach CreateDIB as well.
        CreateDIB(e, n, e.graphics.palette.current, d & 1 ? 24 : d & 2 ? 8 : d);
        break;
      }
      case 2:
        destroy_window(e, in.Window());
        break;
      case 3:
        change_window(e, in.Window(), in.Byte() & 1);
        break;
      case 4: {
        int eff = static_cast<int8_t>(in.Byte()) % 20;
        int32_t c = in.Word();
        ColourForm form = in.Byte() & 1 ? ColourForm::kColorref : ColourForm::kIndex;
        int d = in.Window();
        int32_t x = in.Coord(), y = in.Coord(), w = in.Coord(), h = in.Coord();
        Refresh ref = in.Byte() & 1 ? Refresh::kYes : Refresh::kNo;
        // A true result is taken to mean that the effect goes on in steps: its mode is pushed so
        // that operation 12 can advance it. The RunMode test avoids pushing a mode that is already
        // current.
        if (Cls(e, eff, c, form, {d, {x, y, w, h}}, ref) && RunMode(e) != RunModeId::kSteppedCls)
          static_cast<void>(PushMode(e, RunModeId::kSteppedCls));
        break;
      }
      case 5: {
        int eff = static_cast<int8_t>(in.Byte()) % 20;
        int32_t key = in.Byte() & 1 ? -1 : in.Word();
        ColourForm form = in.Byte() & 1 ? ColourForm::kColorref : ColourForm::kIndex;
        int s = in.Window(), d = in.Window();
        int32_t sx = in.Coord(), sy = in.Coord(), w = in.Coord(), h = in.Coord(), dx = in.Coord(), dy = in.Coord();
        Refresh ref = in.Byte() & 1 ? Refresh::kYes : Refresh::kNo;
        if (CopyRect(e, eff, key, form, {s, {sx, sy, w, h}}, {d, dx, dy}, ref) && RunMode(e) != RunModeId::kSteppedCopy)
          static_cast<void>(PushMode(e, RunModeId::kSteppedCopy));
        break;
      }
      case 6:
        Member(e, in);
        break;
      case 7: {
        int n = in.Window();
        int32_t i = in.Word();
        DrawLine(e, n, i, in.Coord(), in.Coord(), in.Coord(), in.Coord());
        break;
      }
      case 8: {
        int n = in.Window();
        int32_t x = in.Coord(), y = in.Coord(), w = in.Coord(), h = in.Coord();
        RefreshRect(e, {n, {x, y, w, h}});
        break;
      }
      case 9: {
        uint8_t k = in.Byte() % 5;
        if (k == 0) SetPaletteEntry(e, static_cast<int16_t>(in.Byte() | (in.Byte() << 8)), in.Word());
        if (k == 1) vars[1000] = in.Word();
        if (k == 2) vars[1004] = in.Word(), vars[1003] = in.Word();
        if (k == 3) PaletteFadeStep(e);
        if (k == 4) ApplyPaletteLevel(e), ApplyPalette(e);
        break;
      }
      case 10: {
        int n = in.Window();
        int32_t i = in.Byte() % 44;
        SetWindowField(e, n, i, in.Byte() & 1 ? in.Word() : in.Coord());
        break;
      }
      case 11:
        SwapSurfaces(e, in.Window(), in.Window());
        break;
      case 12: {
        vars[1024] = in.Byte() % 3;
        // At most 11 steps at a time, so an effect can stay unfinished while later operations
        // destroy or swap windows. The mode is asked for again in each round; in any other mode
        // the round does nothing.
        for (int k = in.Byte() % 12; k > 0; --k) {
          if (RunMode(e) == RunModeId::kSteppedCls)
            ClsStep(e);
          else if (RunMode(e) == RunModeId::kSteppedCopy)
            CopyStep(e);
        }
        break;
      }
      case 13: {
        int n = in.Window();
        int32_t x = in.Coord(), y = in.Coord();
        uint8_t k = in.Byte() % 3;
        if (k == 0) MoveSubWin(e, n, x, y);
        if (k == 1) ShowSubWin(e, n, y & 1);
        if (k == 2) SetZoom(e, x, y);
        break;
      }
      case 14:
        PresentFrame(e);
        break;
      case 15: {
        int n = in.Window();
        e.text.vertical = in.Byte() & 1;
        int32_t x = in.Coord(), y = in.Coord(), w = in.Coord(), h = in.Coord();
        SetTextArea(e, n, x, y, w, h);
        // Each of the three follow-ups works on the window whose area was just requested, with a
        // rectangle that may be negative or far too large.
        uint8_t k = in.Byte() % 3;
        if (k == 0) ClearTextArea(e, n);
        if (k == 1) MakeUserGlyphs(e, n);
        if (k == 2) MoveTextArea(e, n, in.Coord(), in.Coord());
        break;
      }
      default:
        static_cast<void>(TogglePaletteWindow(e));
        break;
    }
  }
  PresentFrame(e);
  return 0;
}
