/*
 * Keeps the window and the picture in step with the game. A zoom that differs from the one last
 * taken over resizes the client area first, then the frame is presented. Screenshots compose their
 * own frame and write it as a PNG.
 */
#include "runtime/present.h"

#include <cstdint>
#include <vector>

#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "platform/png_writer.h"
#include "runtime/engine.h"

namespace {

// set_zoom and display-mode changes only change the graphics zoom; the main
// window takes the matching client size here, and the runtime the factors it
// divides pointer positions by.
void WindowFromZoom(Engine& e) {
  MainWindowState& w = e.runtime.window;
  int32_t zx = e.graphics.zoom_x.percent, zy = e.graphics.zoom_y.percent;
  if (zx == w.zoom_x && zy == w.zoom_y) return;
  if (zx < 100 || zy < 100 || w.surface_w <= 0 || w.surface_h <= 0) return;
  // Widened before multiplying, so the product cannot overflow: 640 at 150 percent gives 960. A
  // refused size leaves the stored zoom unchanged, so the next step tests it again.
  int64_t cw = int64_t{w.surface_w} * zx / 100, ch = int64_t{w.surface_h} * zy / 100;
  if (cw > 16384 || ch > 16384) return;
  w.zoom_x = zx;
  w.zoom_y = zy;
  w.stored_w = static_cast<int32_t>(cw);
  w.stored_h = static_cast<int32_t>(ch);
  if (e.host.window) e.host.window->SetClientSize(w.stored_w, w.stored_h);
  SetPaletteApplyLater(e);
}

}  // namespace

void PresentAfterStep(Engine& e) {
  WindowFromZoom(e);
  PresentFrame(e);
}

bool WriteScreenshot(Engine& e, const std::string& path, std::string* why) {
  SurfaceView v = ComposeFrame(e);
  // Without bits, or at another depth than 24, the black picture below is written instead.
  if (v.bits && v.depth == 24) return WritePng(path, v.bits, v.width, v.height, v.stride, why);
  int w = e.runtime.window.surface_w > 0 ? e.runtime.window.surface_w : 1;
  int h = e.runtime.window.surface_h > 0 ? e.runtime.window.surface_h : 1;
  std::vector<uint8_t> black(static_cast<size_t>(w) * h * 3, 0);
  return WritePng(path, black.data(), w, h, w * 3, why);
}
