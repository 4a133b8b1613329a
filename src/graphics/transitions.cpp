// The stepped transitions of cls and copy (kSteppedCls, kSteppedCopy): one phase
// every (variable 1024 + 1) ticks, drawn through dither slots or the
// transition pattern masks.
#include <cstring>

#include "graphics/blit.h"
#include "graphics/blit_clip.h"
#include "graphics/compositor.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"

namespace {

constexpr int kVarTransitionWait = 1024;

constexpr uint32_t kDiamond[8][2] = {
    {0x00000018, 0x18000000}, {0x0000183c, 0x3c180000}, {0x00183c7e, 0x7e3c1800}, {0x003c7e7e, 0x7e7e3c00},
    {0x183c7eff, 0xff7e3c18}, {0x3c7effff, 0xffff7e3c}, {0x7effffff, 0xffffff7e}, {0xffffffff, 0xffffffff},
};

// Row r (mod 8) of a mask: byte 0 of w0, bytes 3..0 of w1, bytes 3..1 of w0.
uint8_t PatternRow(const uint32_t m[2], int64_t r) {
  static constexpr int kWord[8] = {0, 1, 1, 1, 1, 0, 0, 0};
  static constexpr int kByte[8] = {0, 3, 2, 1, 0, 3, 2, 1};
  int i = static_cast<int>(r & 7);
  return static_cast<uint8_t>(m[kWord[i]] >> (8 * kByte[i]));
}

// The columns (bit 7 = column 0 mod 8) drawn in row r of the rectangle.
uint8_t RowMask(Engine& e, const Transition& t, int64_t r) {
  int p = t.phase;
  if (t.effect == 1) {
    if (p < 1 || p > 8) return 0;
    int64_t n = t.h - r;
    int s0 = static_cast<int>((n & 2) | ((n & 1) * 4));
    return static_cast<uint8_t>(0x80 >> ((p - 1 - s0) & 7));
  }
  // Phases 8 and 9 take the masks that follow; the last set has none after
  // it and keeps its full mask.
  int flat = (t.effect - 2) * 8 + p;
  if (flat >= kPatternSets * 8) flat = kPatternSets * 8 - 1;
  return PatternRow(e.graphics.blit.patterns[flat / 8][flat % 8], r);
}

int32_t TransitionWait(Engine& e) {
  const auto& t = e.script.vars.table;
  return t.size() > kVarTransitionWait ? t[kVarTransitionWait] : 0;
}

// False after an underflow, which has stopped the program.
bool EndTransition(Engine& e, Transition& t) {
  t.phase = 0;
  return PopMode(e);
}

void DrawClsPhase(Engine& e, Transition& t, Surface& s) {
  Plane p[1] = {{&s, t.dx, t.dy}};
  ClipBox b{t.w, t.h};
  if (!ClipPlanes(p, 1, b)) return;
  int bpp = p[0].Bpp();
  for (int64_t r = 0; r < b.h; ++r) {
    uint8_t m = RowMask(e, t, b.oy + r);
    if (!m) continue;
    uint8_t* d = p[0].Row(r);
    for (int64_t c = 0; c < b.w; ++c) {
      if (m & (0x80 >> ((b.ox + c) & 7))) std::memcpy(d + c * bpp, t.colour, static_cast<size_t>(bpp));
    }
  }
}

void DrawCopyPhase(Engine& e, Transition& t, Surface& src, Surface& dst) {
  Plane p[2] = {{&src, t.sx, t.sy}, {&dst, t.dx, t.dy}};
  ClipBox b{t.w, t.h};
  if (!ClipPlanes(p, 2, b)) return;
  PixelCopy pc = MakePixelCopy(e, src, dst, t.key, t.form);
  for (int64_t r = 0; r < b.h; ++r) {
    uint8_t m = RowMask(e, t, b.oy + r);
    if (!m) continue;
    for (int64_t c = 0; c < b.w; ++c) {
      if (!(m & (0x80 >> ((b.ox + c) & 7)))) continue;
      // One pixel through the copy's conversion and key.
      Plane s1{&src, p[0].x + c, p[0].y + r}, d1{&dst, p[1].x + c, p[1].y + r};
      CopyRows(pc, s1, d1, ClipBox{1, 1});
    }
  }
}

}  // namespace

void ResetTransitionPatterns(Engine& e) {
  for (auto& set : e.graphics.blit.patterns) std::memcpy(set, kDiamond, sizeof kDiamond);
}

void ResetBlitState(Engine& e) {
  ResetTransitionPatterns(e);
  e.graphics.blit.cls = Transition{};
  e.graphics.blit.copy = Transition{};
}

Flow ClsStep(Engine& e) {
  Transition& t = e.graphics.blit.cls;
  if (++t.ticks <= TransitionWait(e)) return Flow::kNext;
  t.ticks = 0;
  Surface* s = WinSurface(e, t.dst);
  if (!s || s->id != t.dst_id) {
    return EndTransition(e, t) ? Flow::kNext : Flow::kStop;
  }
  DrawClsPhase(e, t, *s);
  int last = t.effect == 1 ? 8 : 9;
  bool done = t.phase >= last;
  ++t.phase;
  RepaintRect(e, t.dst, t.dx, t.dy, t.w, t.h);
  if (done && !EndTransition(e, t)) return Flow::kStop;
  return Flow::kNext;
}

Flow CopyStep(Engine& e) {
  Transition& t = e.graphics.blit.copy;
  if (++t.ticks <= TransitionWait(e)) return Flow::kNext;
  t.ticks = 0;
  Surface* d = WinSurface(e, t.dst);
  Surface* s = WinSurface(e, t.src);
  if (!d || d->id != t.dst_id || !s || s->id != t.src_id) {
    return EndTransition(e, t) ? Flow::kNext : Flow::kStop;
  }
  DrawCopyPhase(e, t, *s, *d);
  bool done = t.phase >= 9;
  ++t.phase;
  RepaintRect(e, t.dst, t.dx, t.dy, t.w, t.h);
  if (done && !EndTransition(e, t)) return Flow::kStop;
  return Flow::kNext;
}

namespace {

// The tick may stop the program or enter an event whose kExecute now lies
// on top; the transition then waits for the next step with its own mode.
Flow ClsMode(Engine& e) {
  const auto& tick = e.hooks.tick_for_wait;
  if (Flow f = tick ? tick(e) : Flow::kNext; f != Flow::kNext) return f;
  return RunMode(e) == RunModeId::kSteppedCls ? ClsStep(e) : Flow::kNext;
}

Flow CopyMode(Engine& e) {
  const auto& tick = e.hooks.tick_for_wait;
  if (Flow f = tick ? tick(e) : Flow::kNext; f != Flow::kNext) return f;
  return RunMode(e) == RunModeId::kSteppedCopy ? CopyStep(e) : Flow::kNext;
}

}  // namespace

void RegisterTransitionModes(Engine& e) {
  SetRunModeHandler(e, RunModeId::kSteppedCls, ClsMode);
  SetRunModeHandler(e, RunModeId::kSteppedCopy, CopyMode);
}
