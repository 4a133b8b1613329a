// The blocking effects as the run mode kEffect. A step is due `period` ms
// after the one before it, counted from the start; each tick draws what is
// due (only the latest one where each step replaces the whole picture), and
// a stage ends a period after its last step, when the blocking loop's wait
// after that step would have ended. A key or button ends the effect at the
// next tick with its final picture.
#include <algorithm>

#include "graphics/blit.h"
#include "graphics/effects.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"

namespace {

constexpr int32_t kPauseMs = 1000;  // type 14 between its two scrolls

bool IsLayered(int32_t type) { return type > 100; }

// Removes one pending press and release of the buttons and one key down
// and up, so that the input that cut an effect short does not reach the
// script.
void FlushEffectInput(Engine& e) {
  static const HostEventKind kKinds[] = {HostEventKind::kMouseDown, HostEventKind::kMouseUp, HostEventKind::kKeyDown,
                                         HostEventKind::kKeyUp};
  for (HostEventKind k : kKinds) {
    HostEvent ev;
    e.host.events->TakeEvent(k, k, true, &ev);
  }
}

bool WindowsThere(Engine& e, const EffectRun& r) {
  Surface* a = WinSurface(e, r.a);
  Surface* b = WinSurface(e, r.b);
  return a && b && a->id == r.a_id && b->id == r.b_id;
}

void ApplyPlan(EffectRun& r, const EffectPlan& p, uint32_t now) {
  r.steps = std::max(p.steps, 0);
  r.period = std::max(p.period, 0);
  r.wait_last = p.wait_last;
  r.every_step = p.every_step;
  r.next = 0;
  r.start = now;
}

bool InScroll(const EffectRun& r) { return r.type == kEffectScroll || (r.type == 14 && r.stage != 1); }

void DrawStep(Engine& e, EffectRun& r, int32_t k) {
  if (InScroll(r)) {
    DrawScrollStep(e, r, k);
  } else if (r.type == 14) {
    // the pause draws nothing
  } else if (IsLayered(r.type)) {
    DrawLayered(e, r, k);
  } else {
    DrawWipe(e, r, k);
  }
}

// Type 14's stages: the scroll down, the pause (left out when the scroll was
// cut short), the scroll back. False when no stage follows.
bool NextStage(Engine& e, EffectRun& r, uint32_t now) {
  if (r.type != 14 || r.stage == 2) return false;
  EffectPlan p;
  if (r.stage == 0) {
    FinishScroll(e, r);
    r.stage_cut = r.cut;
    r.stage = r.cut ? 2 : 1;
  } else {
    r.stage = 2;
  }
  FlushEffectInput(e);
  r.cut = false;
  if (r.stage == 1) {
    p.steps = 1;
    p.period = kPauseMs;
  } else {
    const Surface* a = WinSurface(e, r.a);
    PlanScroll(e, r, 55, -8, a ? 2 * a->height : 0, &p);
  }
  ApplyPlan(r, p, now);
  return true;
}

void Finish(Engine& e, EffectRun& r) {
  if (InScroll(r)) FinishScroll(e, r);
  if (r.type == kEffectScroll) {
    // the scroll's own end only
  } else if (IsLayered(r.type)) {
    FinishLayered(e, r);
  } else if (r.type != 12) {
    EffectCopy(e, r, 0, 0, r.w, r.h, 0, 0);
    EffectShow(e, r, 0, 0, r.w, r.h);
  }
  FlushEffectInput(e);
}

// Draws what is due at `now`; true when the effect has ended (its final
// picture is drawn).
bool Advance(Engine& e, EffectRun& r, uint32_t now) {
  for (;;) {
    const int64_t elapsed = static_cast<uint32_t>(now - r.start);
    if (!r.cut && r.next < r.steps) {
      if (r.every_step) {
        while (r.next < r.steps && elapsed >= int64_t{r.next} * r.period) DrawStep(e, r, r.next++);
      } else {
        const int64_t due = r.period ? std::min<int64_t>(r.steps - 1, elapsed / r.period) : r.steps - 1;
        if (due >= r.next) {
          DrawStep(e, r, static_cast<int32_t>(due));
          r.next = static_cast<int32_t>(due) + 1;
        }
      }
    }
    const bool over = r.cut || (r.next >= r.steps && (!r.wait_last || elapsed >= int64_t{r.steps} * r.period));
    if (!over) return false;
    if (!NextStage(e, r, now)) break;
  }
  Finish(e, r);
  return true;
}

// Runs a prepared effect: its first steps now, the rest as kEffect.
Flow Run(Engine& e, const EffectRun& prepared) {
  EffectRun& r = e.graphics.effects.run;
  r = prepared;
  if (Advance(e, r, e.host.events->TimeMs())) {
    r = EffectRun{};
    return Flow::kNext;
  }
  return PushMode(e, RunModeId::kEffect) ? Flow::kYield : Flow::kStop;
}

bool Prepare(Engine& e, int a, int b, EffectRun* r) {
  Surface* sa = WinSurface(e, a);
  Surface* sb = WinSurface(e, b);
  if (!sa || !sb || !sa->pixels || !sb->pixels) return false;
  r->a = a;
  r->b = b;
  r->a_id = sa->id;
  r->b_id = sb->id;
  r->w = e.graphics.effects.width;
  r->h = e.graphics.effects.height;
  FlushEffectInput(e);
  return true;
}

}  // namespace

void EffectInit(Engine& e) {
  EffectState& s = e.graphics.effects;
  s.ready = true;
  s.width = e.graphics.windows[kMainWindow].width;
  s.height = e.graphics.windows[kMainWindow].height;
}

Flow StartTransition(Engine& e, int32_t type, int a, int b) {
  EffectRun r;
  r.type = type;
  if (!Prepare(e, a, b, &r)) {
    LogWrite(e.log, LogLevel::kWarn, "_effect_transition %d: window %d or %d has no surface; nothing drawn", type, a,
             b);
    return Flow::kNext;
  }
  const uint32_t now = e.host.events->TimeMs();
  EffectPlan p;
  if (IsLayered(type)) {
    BeginLayered(e, r);
    PlanLayered(r, &p);
  } else if (type == 14) {
    PlanScroll(e, r, 55, 2, 2 * WinSurface(e, a)->height, &p);
  } else {
    BeginWipe(e, r);
    PlanWipe(r, &p);
  }
  ApplyPlan(r, p, now);
  return Run(e, r);
}

Flow StartScroll(Engine& e, int a, int b, int32_t period, int32_t step, int32_t total) {
  EffectRun r;
  r.type = kEffectScroll;
  if (!Prepare(e, a, b, &r)) {
    LogWrite(e.log, LogLevel::kWarn, "_effect_scroll: window %d or %d has no surface; nothing drawn", a, b);
    return Flow::kNext;
  }
  EffectPlan p;
  PlanScroll(e, r, period & 0xffff, step, total, &p);
  ApplyPlan(r, p, e.host.events->TimeMs());
  return Run(e, r);
}

void EffectInput(Engine& e) { e.graphics.effects.run.cut = true; }

Flow EffectStep(Engine& e) {
  EffectRun& r = e.graphics.effects.run;
  // A window replaced or destroyed under the effect ends it where it is.
  if (!WindowsThere(e, r) || Advance(e, r, e.host.events->TimeMs())) {
    r = EffectRun{};
    return PopMode(e) ? Flow::kNext : Flow::kStop;
  }
  return Flow::kNext;
}

void EffectCopy(Engine& e, const EffectRun& r, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
  if (w <= 0 || h <= 0) return;
  // An 8-bit A cannot take a 24-bit B; the copy's box would come every step.
  const Surface* sa = WinSurface(e, r.a);
  const Surface* sb = WinSurface(e, r.b);
  if (!sa || !sb || (sa->depth == 8 && sb->depth == 24)) return;
  CopyRect(e, 0, -1, ColourForm::kIndex, {r.b, {sx, sy, w, h}}, {r.a, dx, dy}, Refresh::kNo);
}

void EffectShow(Engine& e, const EffectRun& r, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  ZoomBlt(e, {r.a, {x, y, w, h}}, {r.a, x, y});
}
