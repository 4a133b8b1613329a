// The picture of a playing video on the screen: drawn by the compositor
// over the layer of its window (never into the window's surface, so the
// window's own picture is back when the video goes) or over everything.
#pragma once

#include <cstdint>
#include <vector>

struct Engine;

// Shows a w x h BGR picture at (x, y) of window n's layer (n = 0: the main
// window) or, full screen, at (x, y) of the canvas with black around it.
void ShowVideoPicture(Engine& e, int n, bool full_screen, int32_t x, int32_t y, int32_t w, int32_t h,
                      std::vector<uint8_t>&& bgr);
void HideVideoPicture(Engine& e);
