/*
 * Keeps the single video picture in the screen state and marks the areas to be redrawn.
 * MarkOverlay reads the stored place, so a change marks the old place before overwriting it and
 * then the new one, and hiding marks before clearing.
 */
#include "graphics/video_layer.h"

#include "graphics/compositor.h"
#include "runtime/engine.h"

namespace {

void MarkOverlay(Engine& e) {
  const VideoOverlay& v = e.graphics.screen.video;
  if (!v.shown) return;
  if (v.full_screen) {
    MarkAllDirty(e);
    return;
  }
  const Layer& l = e.graphics.windows[v.window].layer;
  MarkDirty(e, l.x + v.x, l.y + v.y, v.w, v.h);
}

}  // namespace

void ShowVideoPicture(Engine& e, int n, bool full_screen, int32_t x, int32_t y, int32_t w, int32_t h,
                      std::vector<uint8_t>&& bgr) {
  VideoOverlay& v = e.graphics.screen.video;
  // A refused picture leaves the current one in place. Rows must be unpadded: 3 x 2 needs exactly
  // 18 bytes.
  if (n < 0 || n >= kWindowCount || w <= 0 || h <= 0 || bgr.size() != static_cast<size_t>(w) * h * 3) return;
  bool moved =
      !v.shown || v.full_screen != full_screen || v.window != n || v.x != x || v.y != y || v.w != w || v.h != h;
  if (moved) MarkOverlay(e);  // what the old place showed comes back
  v.shown = true;
  v.full_screen = full_screen;
  v.window = n;
  v.x = x;
  v.y = y;
  v.w = w;
  v.h = h;
  v.bgr = std::move(bgr);
  // A full-screen picture repaints only itself once its black is drawn.
  if (full_screen && !moved)
    MarkDirty(e, x, y, w, h);
  else
    MarkOverlay(e);
}

void HideVideoPicture(Engine& e) {
  MarkOverlay(e);
  e.graphics.screen.video = VideoOverlay{};
}
