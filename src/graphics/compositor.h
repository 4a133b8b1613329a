// The screen: every real window is a layer over window 0 inside the main
// window's view. Refreshes copy surface pixels to a layer's front; the
// compositor stacks the fronts into one 24-bit canvas of window 0's size.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"
#include "platform/surface_view.h"

struct Engine;

// The layer that shows window n: its own for a real window, the main
// window's for a memory surface (where its refreshes land). Null when none.
Layer* TargetLayer(Engine& e, int n);
// Copies a rectangle of a surface to a layer's front at (dx, dy), converting
// 8-bit pixels through the surface's colour table. Clipped to both.
void BlitToLayer(Engine& e, Layer& layer, const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                 int32_t dy);
// Window n's surface rectangle onto its own screen (a BitBlt at the same
// coordinates; the paint of an exposed area).
void RepaintRect(Engine& e, int n, int32_t x, int32_t y, int32_t w, int32_t h);
// Gives a layer a front of its surface's size (black).
void SizeLayer(Engine& e, SubWin& w);
// Repaints from their surfaces what layers below window n show inside n's
// rectangle, as the exposed windows would be painted when n goes away.
void ExposeBelow(Engine& e, int n);

// The window whose layer shows the main-client point (x, y): the front-most
// visible display window containing it, else 0. (*lx, *ly) receive the point
// in that window's client coordinates.
int WindowAtPoint(Engine& e, int32_t x, int32_t y, int32_t* lx, int32_t* ly);

void MarkDirty(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h);
void MarkAllDirty(Engine& e);
// Recomposes the dirty parts of the canvas and returns it (24-bit BGR,
// window 0's size; empty while window 0 has no surface).
SurfaceView ComposeFrame(Engine& e);
// ComposeFrame, then hands the canvas to the host when anything changed.
void PresentFrame(Engine& e);
