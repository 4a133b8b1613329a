// _effect_scroll: B's surface shown through A's window from a source row
// that moves by `step` rows each period, over `total` rows of B; at the end
// B's last (or first) rows are copied into A. The view is A's real width
// and height; a step of 0 shows the first view only.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "graphics/effects.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"

namespace {

int32_t Rows(Engine& e, const EffectRun& r) {
  const Surface* a = WinSurface(e, r.a);
  return a ? a->height : 0;
}
int32_t Width(Engine& e, const EffectRun& r) {
  const Surface* a = WinSurface(e, r.a);
  return a ? a->width : 0;
}

int32_t Clamp(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int64_t FirstRow(const EffectRun& r, int32_t rows) { return r.step_rows > 0 ? 0 : int64_t{r.total} - rows; }

}  // namespace

void PlanScroll(Engine& e, EffectRun& r, int32_t period, int32_t step, int32_t total, EffectPlan* p) {
  r.step_rows = step;
  r.total = total;
  const int64_t magnitude = std::llabs(int64_t{step});
  const int64_t count = magnitude ? (int64_t{total} - Rows(e, r)) / magnitude : 0;
  *p = EffectPlan{};
  p->steps = Clamp(std::max<int64_t>(count + 1, 0));
  p->period = period;
  p->every_step = false;  // each view replaces the one before
}

void DrawScrollStep(Engine& e, EffectRun& r, int32_t k) {
  const int32_t rows = Rows(e, r);
  r.row = Clamp(FirstRow(r, rows) + int64_t{k} * r.step_rows);
  ZoomBlt(e, {r.b, {0, r.row, Width(e, r), rows}}, {r.a, 0, 0});
}

void FinishScroll(Engine& e, EffectRun& r) {
  const int32_t rows = Rows(e, r), width = Width(e, r);
  const int64_t row = r.step_rows > 0 ? int64_t{r.total} - rows : 0;
  EffectCopy(e, r, 0, Clamp(row), width, rows, 0, 0);
  EffectShow(e, r, 0, 0, width, rows);
}
