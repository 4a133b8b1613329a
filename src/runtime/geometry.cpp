/*
 * Measures the frame, caption and menu bar around a client area, and fits a requested client size
 * to whole percents of the main surface. RefreshFrameMetrics stores the host's numbers in the
 * engine; the measuring functions read that stored copy, so it must be current before they are
 * called.
 */
#include "runtime/geometry.h"

#include "platform/host.h"
#include "runtime/engine.h"

namespace {

// The caption mask covers two bits, border and dialog frame; equality holds only when the
// dialog-frame bit is set without the border bit.
bool DialogFrame(uint32_t style, uint32_t ex) {
  return (style & kWsCaption) == kWsDlgFrame || (ex & kWsExDlgModalFrame) != 0;
}

int Snap(int client, int base) {
  if (client < base) client = base;
  if ((static_cast<int64_t>(client) * 100) % base != 0)
    client = static_cast<int>(static_cast<int64_t>(base) * (static_cast<int64_t>(client) * 100 / base) / 100);
  return client;
}

}  // namespace

int FrameWidth(const Engine& e, uint32_t style, uint32_t ex) {
  const FrameMetrics& m = e.runtime.metrics;
  if (style & kWsThickFrame) return m.cx_frame;
  if (DialogFrame(style, ex)) return m.cx_dlgframe;
  if (style & kWsBorder) return m.cx_border;
  return 0;
}

int FrameHeight(const Engine& e, uint32_t style, uint32_t ex) {
  const FrameMetrics& m = e.runtime.metrics;
  if (style & kWsThickFrame) return m.cy_frame;
  if (DialogFrame(style, ex)) return m.cy_dlgframe;
  if (style & kWsBorder) return m.cy_border;
  return 0;
}

int TopAllowance(const Engine& e, uint32_t style, uint32_t ex) {
  int t = FrameHeight(e, style, ex);
  if (style & kWsCaption) t += e.runtime.metrics.cy_caption;
  if (style & kWsSysMenu) t += MenuBarHeight(e);
  return t;
}

int MenuBarHeight(const Engine& e) { return e.runtime.window.menu_bar_height; }

// Relative to the client top, with the frame cancelled out: caption 20 and menu 18 give top -38,
// bottom -18.
void CaptionBand(const Engine& e, uint32_t style, uint32_t ex, int* top, int* bottom) {
  int f = FrameHeight(e, style, ex);
  *top = -TopAllowance(e, style, ex) + f;
  *bottom = e.runtime.metrics.cy_caption - TopAllowance(e, style, ex) + f;
}

void RefreshFrameMetrics(Engine& e) {
  e.runtime.metrics = e.host->GetFrameMetrics();
  // The host's frame belongs to the window manager; the menu bar, when the
  // host draws one, is in its metrics.
  e.runtime.window.menu_bar_height = e.runtime.metrics.cy_menu;
}

void SnapClientSize(const Engine& e, int w, int h, int* out_w, int* out_h) {
  *out_w = w;
  *out_h = h;
  if (w <= 0 || h <= 0) return;
  const MainWindowState& win = e.runtime.window;
  *out_w = Snap(w, win.surface_w);
  *out_h = Snap(h, win.surface_h);
}
