#include "graphics/window_frame.h"

#include "platform/host.h"
#include "runtime/engine.h"

namespace {

// A caption includes the dialog-frame bit: a captioned window without a
// thick frame has a dialog frame.
bool DialogFrame(uint32_t style, uint32_t ex) { return (style & kWsDlgFrame) != 0 || (ex & kWsExDlgModalFrame) != 0; }

}  // namespace

int FrameWidth(const Engine& e, uint32_t style, uint32_t ex) {
  const FrameMetrics& m = e.graphics.frame_metrics;
  if (style & kWsThickFrame) return m.cx_frame;
  if (DialogFrame(style, ex)) return m.cx_dlgframe;
  if (style & kWsBorder) return m.cx_border;
  return 0;
}

int FrameHeight(const Engine& e, uint32_t style, uint32_t ex) {
  const FrameMetrics& m = e.graphics.frame_metrics;
  if (style & kWsThickFrame) return m.cy_frame;
  if (DialogFrame(style, ex)) return m.cy_dlgframe;
  if (style & kWsBorder) return m.cy_border;
  return 0;
}

int TopAllowance(const Engine& e, uint32_t style, uint32_t ex) {
  int t = FrameHeight(e, style, ex);
  if (style & kWsCaption) t += e.graphics.frame_metrics.cy_caption;
  if (style & kWsSysMenu) t += MenuBarHeight(e);
  return t;
}

int MenuBarHeight(const Engine& e) { return e.graphics.menu_bar_height; }

void CaptionBand(const Engine& e, uint32_t style, uint32_t ex, int* top, int* bottom) {
  int f = FrameHeight(e, style, ex);
  *top = -TopAllowance(e, style, ex) + f;
  *bottom = e.graphics.frame_metrics.cy_caption - TopAllowance(e, style, ex) + f;
}

void RefreshFrameMetrics(Engine& e) {
  e.graphics.frame_metrics = e.host.window->GetFrameMetrics();
  // The host's frame belongs to the window manager; the menu bar, when the
  // host draws one, is in its metrics.
  e.graphics.menu_bar_height = e.graphics.frame_metrics.cy_menu;
}
