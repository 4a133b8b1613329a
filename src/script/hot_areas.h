// Hot areas: hover, press and click tests called by the mouse handlers.
#pragma once

#include <cstdint>

struct Engine;

// Takes every hot area out of use (engine reset).
void ResetHotAreas(Engine& e);

// The tests for a point (x, y) of window n in surface coordinates. Each
// returns whether a hot area took the input; none does while no area is in use.
bool HotAreaHover(Engine& e, int32_t n, int32_t x, int32_t y);
bool HotAreaPress(Engine& e, int32_t n, int32_t x, int32_t y);
bool HotAreaClick(Engine& e, int32_t n, int32_t x, int32_t y);
// The input hook's form: what 0 hover, 1 press, 2 click.
bool HotAreaInput(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y);
