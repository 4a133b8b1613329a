#include "graphics/display_mode.h"

#include <algorithm>
#include <cstdio>

#include "graphics/palette.h"
#include "graphics/window_frame.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// The classic display resolutions, smallest first.
constexpr DisplayMode kClassicSizes[] = {
    {640, 480, 0},   {800, 600, 0},   {1024, 768, 0},  {1152, 864, 0},  {1280, 720, 0},  {1280, 768, 0},
    {1280, 800, 0},  {1280, 960, 0},  {1280, 1024, 0}, {1360, 768, 0},  {1366, 768, 0},  {1400, 1050, 0},
    {1440, 900, 0},  {1600, 900, 0},  {1600, 1200, 0}, {1680, 1050, 0}, {1920, 1080, 0}, {1920, 1200, 0},
    {2560, 1440, 0}, {2560, 1600, 0}, {3840, 2160, 0},
};
constexpr int32_t kDepths[] = {8, 16, 24, 32};
constexpr int kDepthCount = 4;

DisplayMode Desktop(Engine& e) {
  int w = 0, h = 0;
  e.host.window->DesktopSize(&w, &h);
  return DisplayMode{std::max(w, 640), std::max(h, 480), 32};
}

// The sizes of the list: the classic ones that fit, and the desktop's own.
int ListSizes(Engine& e, DisplayMode* out, int cap) {
  DisplayMode d = Desktop(e);
  int n = 0;
  bool desktop_listed = false;
  for (const DisplayMode& m : kClassicSizes) {
    if (m.width > d.width || m.height > d.height || n >= cap) continue;
    desktop_listed = desktop_listed || (m.width == d.width && m.height == d.height);
    out[n++] = m;
  }
  if (!desktop_listed && n < cap) out[n++] = DisplayMode{d.width, d.height, 0};
  return n;
}

constexpr int kMaxSizes = sizeof(kClassicSizes) / sizeof(kClassicSizes[0]) + 1;

SavedGeometry TakeGeometry(const Engine& e) {
  const SubWin& w = e.graphics.windows[kMainWindow];
  return SavedGeometry{
      w.frame_width,  w.frame_height,  w.width,    w.height,   w.zoomed_frame_width,      w.zoomed_frame_height,
      w.zoomed_width, w.zoomed_height, w.locate_x, w.locate_y, e.graphics.zoom_x.percent, e.graphics.zoom_y.percent};
}

void PutGeometry(Engine& e, const SavedGeometry& g) {
  SubWin& w = e.graphics.windows[kMainWindow];
  w.frame_width = g.frame_width;
  w.frame_height = g.frame_height;
  w.width = g.width;
  w.height = g.height;
  w.zoomed_frame_width = g.zoomed_frame_width;
  w.zoomed_frame_height = g.zoomed_frame_height;
  w.zoomed_width = g.zoomed_width;
  w.zoomed_height = g.zoomed_height;
  w.locate_x = g.locate_x;
  w.locate_y = g.locate_y;
}

// The host window at the main window's zoomed client size.
void FitHostWindow(Engine& e) {
  const SubWin& w = e.graphics.windows[kMainWindow];
  if (w.zoomed_width > 0 && w.zoomed_height > 0) e.host.window->SetClientSize(w.zoomed_width, w.zoomed_height);
}

// Step 1 of both ways: the offsets of the display windows, no zoom.
void Unzoom(Engine& e) {
  SaveWindowOffsets(e);
  SetZoom(e, 100, 100);
  FitHostWindow(e);
}

}  // namespace

DisplayMode PresentMode(Engine& e) {
  DisplayModeState& d = e.graphics.display;
  if (d.current.width <= 0) d.current = Desktop(e);
  return d.current;
}

bool ListedMode(Engine& e, int32_t i, DisplayMode* out) {
  DisplayMode sizes[kMaxSizes];
  int n = ListSizes(e, sizes, kMaxSizes);
  if (i < 0 || i / kDepthCount >= n) return false;
  *out = sizes[i / kDepthCount];
  out->bits = kDepths[i % kDepthCount];
  return true;
}

int32_t TestDisplayMode(Engine& e, const DisplayMode& mode) {
  DisplayMode sizes[kMaxSizes];
  int n = ListSizes(e, sizes, kMaxSizes);
  bool depth = std::find(std::begin(kDepths), std::end(kDepths), mode.bits) != std::end(kDepths);
  for (int i = 0; i < n && depth; ++i)
    if (sizes[i].width == mode.width && sizes[i].height == mode.height) return kDisplayChangeOk;
  return kDisplayChangeBadMode;
}

int32_t DisplayCaps(Engine& e, int32_t index) {
  DisplayMode m = PresentMode(e);
  const bool palette = m.bits <= 8;
  switch (index) {
    case 0:  // DRIVERVERSION
      return 0x400;
    case 2:  // TECHNOLOGY: a raster display
      return 1;
    case 4:  // HORZSIZE, millimetres at 96 dots an inch
      return m.width * 254 / 960;
    case 6:  // VERTSIZE
      return m.height * 254 / 960;
    case 8:    // HORZRES
    case 118:  // DESKTOPHORZRES
      return m.width;
    case 10:   // VERTRES
    case 117:  // DESKTOPVERTRES
      return m.height;
    case 12:  // BITSPIXEL
      return m.bits;
    case 14:  // PLANES
      return 1;
    case 24:  // NUMCOLORS: the reserved colours of a palette, else "more than a palette"
      return palette ? 20 : -1;
    case 38:  // RASTERCAPS: blits, DIBs, stretching, and the palette when there is one
      return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000 | (palette ? 0x0100 : 0);
    case 40:  // ASPECTX
    case 42:  // ASPECTY
      return 36;
    case 44:  // ASPECTXY
      return 51;
    case 88:  // LOGPIXELSX
    case 90:  // LOGPIXELSY
      return 96;
    case 104:  // SIZEPALETTE
      return palette ? 256 : 0;
    case 106:  // NUMRESERVED
      return palette ? 20 : 0;
    case 108:  // COLORRES
      return palette ? 18 : 0;
    case 116:  // VREFRESH
      return 60;
    default:
      return 0;
  }
}

int EnterFullScreen(Engine& e, const DisplayMode& mode, int32_t policy, int32_t menu_option) {
  (void)policy;  // a virtual mode never waits for a restart
  GraphicsState& g = e.graphics;
  DisplayModeState& d = g.display;
  d.menu_option = menu_option;
  if (g.full_screen) RestoreDisplaySetting(e);
  Unzoom(e);
  DisplayMode present = PresentMode(e);
  if (!(mode == present)) {
    int32_t t = TestDisplayMode(e, mode);
    if (t != kDisplayChangeOk) {
      char text[160];
      std::snprintf(text, sizeof text, "ChangeDisplaySettings error !!: %d x %d : %d bit : status %d)", mode.width,
                    mode.height, mode.bits, t);
      ErrorBox(e, text, kBoxOk);
      return kFullScreenFailed;
    }
  }
  if (!g.full_screen) d.saved = present;
  d.current = mode;
  // The main window goes over the whole screen: its client area at the
  // screen's origin, the caption (and without menu option 0 the menu bar)
  // above the top edge. Its client size is the game's, scaled by the host.
  d.saved_main = TakeGeometry(e);
  SubWin& w0 = g.windows[kMainWindow];
  int32_t top = TopAllowance(e, w0.style, w0.ex_style);
  w0.locate_x = -FrameWidth(e, w0.style, w0.ex_style);
  w0.locate_y = -top;
  if ((w0.style & kWsSysMenu) && menu_option == 0) w0.locate_y += MenuBarHeight(e);
  g.full_screen = true;
  ResizeWin0(e);
  e.host.window->SetFullScreen(true);
  ResizeWin1(e);
  ApplyPalette(e);
  SetPaletteApplyLater(e);
  LogWrite(e.log, LogLevel::kInfo, "display: full screen %dx%d %d bits", mode.width, mode.height, mode.bits);
  return kFullScreenSwitched;
}

int RestoreDisplaySetting(Engine& e) {
  GraphicsState& g = e.graphics;
  DisplayModeState& d = g.display;
  if (!g.full_screen) return 0;
  g.full_screen = false;
  SaveWindowOffsets(e);
  PutGeometry(e, d.saved_main);
  d.current = d.saved;
  SetZoom(e, 100, 100);
  SubWin& w0 = g.windows[kMainWindow];
  const FrameMetrics& m = g.frame_metrics;
  w0.locate_x = (m.cx_fullscreen - w0.zoomed_frame_width) / 2;
  w0.locate_y = std::max(0, (m.cy_fullscreen - w0.zoomed_frame_height) / 2);
  e.host.window->SetFullScreen(false);
  FitHostWindow(e);
  ResizeWin1(e);
  LogWrite(e.log, LogLevel::kInfo, "display: windowed");
  return 1;
}

void FullScreenFromHost(Engine& e, bool on) {
  if (on == e.graphics.full_screen) return;
  if (on)
    EnterFullScreen(e, PresentMode(e), 0, e.graphics.display.menu_option);
  else
    RestoreDisplaySetting(e);
}

int SetWindowPar(Engine& e, int32_t zoom_x, int32_t zoom_y) {
  while (!SetZoom(e, zoom_x, zoom_y)) {
    if (ErrorBox(e, "SetWindowParに失敗しました", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) {
      FatalStop(e);
      return 0;
    }
  }
  FitHostWindow(e);
  ApplyPalette(e);
  return 1;
}
