/*
 * Derives the shown colours from 256 base colours by mixing them towards a low or high colour, at
 * a level kept in script variables. Changing an entry or the level only updates the tables;
 * ApplyPalette then copies them to the 8-bit windows and repaints, so a change stays unseen until
 * it runs. The automatic fade does both in one tick.
 */
#include "graphics/palette.h"

#include <algorithm>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/window_frame.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

const uint32_t kSystemColours[20] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0, 0xc0dcc0, 0xa6caf0,
    0xfffbf0, 0xa0a0a4, 0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

namespace {

// A level-state variable; a table too small to hold it reads as "no fade".
int32_t LevelVar(Engine& e, int n) {
  const auto& t = e.script.vars.table;
  if (n >= 0 && static_cast<size_t>(n) < t.size()) return t[n];
  return n == kVarPaletteLevel || n == kVarPaletteTarget ? 256 : 0;
}

void SetLevelVar(Engine& e, int n, int32_t v) {
  auto& t = e.script.vars.table;
  if (n >= 0 && static_cast<size_t>(n) < t.size()) t[n] = v;
}

// Keeps the two forms of the shown colour, the packed value and the separate bytes, in step.
void StoreCurrent(PaletteState& p, int i, uint32_t c) {
  p.current[i] = c;
  p.game[i].red = static_cast<uint8_t>(c >> 16);
  p.game[i].green = static_cast<uint8_t>(c >> 8);
  p.game[i].blue = static_cast<uint8_t>(c);
}

// The base colour after the level. Levels below 0 count as 0 (full strength).
uint32_t Mixed(Engine& e, uint32_t base) {
  int32_t level = std::max(LevelVar(e, kVarPaletteLevel), 0);
  int32_t d;
  uint32_t f;
  // Level 0 gives d = 255, the strongest pull to the low colour. Levels 255 and 256 both give d =
  // 0, the plain base colour, and 511 or more gives 255 towards the high colour.
  if (level < 256) {
    d = 255 - level;
    f = static_cast<uint32_t>(LevelVar(e, kVarPaletteLow));
  } else {
    d = std::min(level, 511) - 256;
    f = static_cast<uint32_t>(LevelVar(e, kVarPaletteHigh));
  }
  // The fade colour has red in its low byte while the base colour has it in bits 16-23, so the
  // shifts run in opposite directions.
  uint8_t r = LevelMix(static_cast<uint8_t>(base >> 16), static_cast<uint8_t>(f), d);
  uint8_t g = LevelMix(static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(f >> 8), d);
  uint8_t b = LevelMix(static_cast<uint8_t>(base), static_cast<uint8_t>(f >> 16), d);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

}  // namespace

// Scales v down, then adds a share of the fade byte that shrinks as v grows. With d = 255, v = 200
// and ck = 0 give k = 1 and m = 0, so 0; ck = 255 gives k = 256 and m = 65025, so 200 + 55 = 255.
// With d = 0 the result is v.
uint8_t LevelMix(uint8_t v, uint8_t ck, int32_t d) {
  int32_t k = 256 - (((256 - ck) * d) >> 8);
  int32_t m = ck * d;
  return static_cast<uint8_t>(((v * k) >> 8) + (((256 - v) * m) >> 16));
}

void InitPalette(Engine& e) {
  PaletteState& p = e.graphics.palette;
  p.game_version = 0x300;
  for (int i = 0; i < 256; ++i) {
    bool system = i < 10 || i >= 246;
    // The upper system entries continue the table: 246 reads colour 10 and 255 reads colour 19.
    uint32_t c = system ? kSystemColours[i < 10 ? i : i - 236] : 0;
    p.base[i] = c;
    StoreCurrent(p, i, c);
    p.game[i].flags = system ? 0 : kPcReserved;
    p.fade_flags[i] = system ? 0 : 1;
  }
  p.handle = e.graphics.next_id++;
}

void ApplyPalette(Engine& e) {
  GraphicsState& g = e.graphics;
  g.palette.handle = g.next_id++;
  ++g.palette.apply_count;
  for (int n = 0; n < kWindowCount; ++n) {
    SubWin& w = g.windows[n];
    if (!w.surface || w.surface->depth != 8) continue;
    // Each 8-bit surface has its own colour table, so the pixels stay as they are and only the
    // colours are replaced before the repaint.
    std::copy(g.palette.current, g.palette.current + 256, w.surface->colours);
    RepaintRect(e, n, 0, 0, w.surface->width, w.surface->height);
  }
}

void ApplyPaletteLevel(Engine& e) {
  PaletteState& p = e.graphics.palette;
  // The system entries at both ends are left out. An entry whose fade flag is 0 gets its plain
  // base colour back.
  for (int i = 10; i <= 245; ++i) StoreCurrent(p, i, p.fade_flags[i] ? Mixed(e, p.base[i]) : p.base[i]);
}

void SetPaletteEntry(Engine& e, int64_t index, uint32_t value) {
  if (index < 0 || index > 255) return;
  PaletteState& p = e.graphics.palette;
  int i = static_cast<int>(index);
  p.base[i] = value & 0xffffff;
  // An entry set during a fade is mixed at the present level at once, so it does not stand out
  // until the next tick.
  StoreCurrent(p, i, p.fade_flags[i] ? Mixed(e, p.base[i]) : p.base[i]);
}

// A negative step moves towards the target like a positive one.
bool PaletteFadeStep(Engine& e) {
  int64_t level = LevelVar(e, kVarPaletteLevel);
  int64_t target = LevelVar(e, kVarPaletteTarget);
  int64_t step = LevelVar(e, kVarPaletteStep);
  // An idle fade leaves here, before the repaint of the 8-bit windows.
  if (level == target || step == 0) return true;
  if (step < 0) step = -step;
  // Clamping stops the level on the target: level 250, step 10 and target 256 give 256. The 64-bit
  // values keep the negation and the sum from overflowing.
  level = level < target ? std::min(level + step, target) : std::max(level - step, target);
  SetLevelVar(e, kVarPaletteLevel, static_cast<int32_t>(level));
  ApplyPaletteLevel(e);
  ApplyPalette(e);
  return true;
}

// A step of 0 counts as done, because such a fade would never reach its target and a waiting
// script would not go on.
bool PaletteFadeDone(Engine& e) {
  return LevelVar(e, kVarPaletteLevel) == LevelVar(e, kVarPaletteTarget) || LevelVar(e, kVarPaletteStep) == 0;
}

void SetPaletteApplyLater(Engine& e) { e.graphics.palette.apply_later = true; }

void ApplyPaletteIfPending(Engine& e) {
  if (!e.graphics.palette.apply_later) return;
  e.graphics.palette.apply_later = false;
  ApplyPalette(e);
}

bool TogglePaletteWindow(Engine& e) {
  GraphicsState& g = e.graphics;
  if (WindowInUse(e, kPaletteWindow)) {
    // The position is saved before the window is destroyed, so the next toggle opens it in the
    // same place.
    GetWindowClientPos(e, kPaletteWindow, &g.palette.window_x, &g.palette.window_y);
    DestroySubWin(e, kPaletteWindow);
    return true;
  }
  SubWin& w = g.windows[kPaletteWindow];
  w.type = 1;
  w.width = w.height = 160;
  w.style = kWsPopup | kWsCaption;
  w.ex_style = 0;
  if (!SetupWindow(e, kPaletteWindow, 0, g.palette.window_x, g.palette.window_y) ||
      !CreateDIB(e, kPaletteWindow, g.palette.current, 8)) {
    ErrorBox(e, "palette window の初期化に失敗しました", kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return false;
  }
  for (int j = 0; j < 16; ++j) {
    for (int k = 0; k < 16; ++k)
      Cls(e, 0, 16 * j + k, ColourForm::kIndex, {kPaletteWindow, {10 * k, 10 * j, 10, 10}}, Refresh::kYes);
  }
  return true;
}

void RealizeForWindow(Engine& e, int n) {
  Surface* s = WinSurface(e, n);
  if (s) RepaintRect(e, n, 0, 0, s->width, s->height);
}

int QueryNewPalette(Engine& e, int focus, int receiving) {
  SubWin* f = Win(e, focus);
  if (f) {
    // A focus window already marked active needs no repaint, and the answer is 0. Without a focus
    // window all marks are cleared and the receiving window gets one.
    if (f->palette_active == 1) return 0;
    f->palette_active = 1;
  } else {
    for (SubWin& w : e.graphics.windows) w.palette_active = 0;
    if (SubWin* r = Win(e, receiving)) r->palette_active = 1;
  }
  RealizeForWindow(e, receiving);
  return 1;
}
