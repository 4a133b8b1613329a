// The screen effects of extend00: blocking transitions and the scroll. Each
// runs as the run mode kEffect, which draws the steps that are due on every
// tick, ends early when a key or a button arrives, and then produces the
// final picture and returns to the script, so that the script sees the same
// order, the same final picture and the same duration as a blocking loop.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"
#include "script/flow.h"

struct Engine;

constexpr int32_t kEffectScroll = -1000;  // EffectRun::type of _effect_scroll

// _effect_init: the effect area from window 0.
void EffectInit(Engine& e);
// _effect_transition and _effect_scroll: kYield when the effect runs on as
// kEffect, kNext when it is over already, kStop when the mode could not be
// pushed (the program is stopping).
Flow StartTransition(Engine& e, int32_t type, int a, int b);
Flow StartScroll(Engine& e, int a, int b, int32_t period, int32_t step, int32_t total);
// A key or button message while kEffect runs: it ends the effect.
void EffectInput(Engine& e);
// kEffect's handling on one step: the steps due, and at the end the final
// picture and the pop. kStop after a failed pop.
Flow EffectStep(Engine& e);

// ---- shared by the effect families ------------------------------------------

// Steps of each family: how many, how long, and the drawing of step k.
struct EffectPlan {
  int32_t steps = 0, period = 0;
  bool wait_last = true, every_step = true;
};
// Plans and draws of the transitions 1-14 and of the layered ones.
bool PlanWipe(EffectRun& r, EffectPlan* p);
void DrawWipe(Engine& e, EffectRun& r, int32_t k);
void BeginWipe(Engine& e, EffectRun& r);
bool PlanLayered(EffectRun& r, EffectPlan* p);
void BeginLayered(Engine& e, EffectRun& r);
void DrawLayered(Engine& e, EffectRun& r, int32_t k);
void FinishLayered(Engine& e, EffectRun& r);
void DrawScrollStep(Engine& e, EffectRun& r, int32_t k);
void FinishScroll(Engine& e, EffectRun& r);
// A scroll's plan from its operands (stage of a run).
void PlanScroll(Engine& e, EffectRun& r, int32_t period, int32_t step, int32_t total, EffectPlan* p);

// The plain copy of the effects (no key, no effect, no refresh) and the
// showing of a rectangle of A through ZoomBlt.
void EffectCopy(Engine& e, const EffectRun& r, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
void EffectShow(Engine& e, const EffectRun& r, int32_t x, int32_t y, int32_t w, int32_t h);
