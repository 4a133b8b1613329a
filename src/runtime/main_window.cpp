#include "runtime/main_window.h"

#include <cstdio>
#include <string>

#include "graphics/display_mode.h"
#include "graphics/effects.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "media/media_engine.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/engine_step.h"
#include "runtime/present.h"
#include "runtime/shutdown.h"
#include "script/events.h"
#include "script/input.h"
#include "storage/file_access.h"
#include "system/wheel_map.h"
#include "text/dialogs.h"

namespace {

constexpr int32_t kAboutCommand = 0xFFFF;
constexpr int32_t kCloseCommand = 0xFFFE;
constexpr int32_t kMaximizeCommand = 0xFFFD;

void PostCommand(Engine& e, int32_t code) {
  HostEvent ev;
  ev.kind = HostEventKind::kCommand;
  ev.code = code;
  e.host.events->PostEvent(ev);
}

int Snap(int client, int base) {
  if (client < base) client = base;
  if ((static_cast<int64_t>(client) * 100) % base != 0)
    client = static_cast<int>(static_cast<int64_t>(base) * (static_cast<int64_t>(client) * 100 / base) / 100);
  return client;
}

// The client size the main window is held to for a requested size: at least
// the surface, in whole percent of it.
void SnapClientSize(const Engine& e, int w, int h, int* out_w, int* out_h) {
  const MainWindowState& win = e.runtime.window;
  *out_w = Snap(w, win.surface_w);
  *out_h = Snap(h, win.surface_h);
}

void OnSize(Engine& e, int w, int h) {
  MainWindowState& win = e.runtime.window;
  // A minimised window reports no size: nothing changes.
  if (w <= 0 || h <= 0 || win.surface_w <= 0 || win.surface_h <= 0) return;
  int sw, sh;
  SnapClientSize(e, w, h, &sw, &sh);
  if (sw != w || sh != h) e.host.window->SetClientSize(sw, sh);
  // The zoom may have moved without the window (set_zoom resizes it).
  if (sw == win.stored_w && sh == win.stored_h && e.graphics.zoom_x.percent == win.zoom_x &&
      e.graphics.zoom_y.percent == win.zoom_y)
    return;
  win.stored_w = sw;
  win.stored_h = sh;
  // The one zoom of the game: window sizes, get_zoom and the mouse follow it.
  SetZoom(e, static_cast<int32_t>(int64_t{sw} * 100 / win.surface_w),
          static_cast<int32_t>(int64_t{sh} * 100 / win.surface_h));
  win.zoom_x = e.graphics.zoom_x.percent;
  win.zoom_y = e.graphics.zoom_y.percent;
  SetPaletteApplyLater(e);
}

void OnActivate(Engine& e, bool active) {
  RuntimeState& r = e.runtime;
  if (!r.activation_handling) return;
  // The display mode and the volumes join here with their subsystems.
  r.input_enabled = active ? 1 : 0;
  MediaOnActivate(e, active);
  if (active) {
    ++e.graphics.restack_guard;
    RestackWindows(e);
  } else {
    --e.graphics.restack_guard;
  }
}

// Client point to surface point; false outside window 0's surface.
bool ToSurface(const Engine& e, int x, int y, int* sx, int* sy) {
  const MainWindowState& w = e.runtime.window;
  int32_t zx = e.graphics.zoom_x.percent > 0 ? e.graphics.zoom_x.percent : 100;
  int32_t zy = e.graphics.zoom_y.percent > 0 ? e.graphics.zoom_y.percent : 100;
  *sx = static_cast<int>(int64_t{x} * 100 / zx);
  *sy = static_cast<int>(int64_t{y} * 100 / zy);
  return x >= 0 && y >= 0 && *sx < w.surface_w && *sy < w.surface_h;
}

void ReportPress(Engine& e, int b, int32_t n, int x, int y) {
  if (b == kMouseLeft)
    PrimaryDown(e, n, x, y);
  else if (b == kMouseRight)
    SecondaryDown(e, n, x, y);
  else
    MiddleDown(e, n, x, y);
}

void ReportRelease(Engine& e, int b, int32_t n, int x, int y) {
  if (b == kMouseLeft)
    PrimaryUp(e, n, x, y);
  else if (b == kMouseRight)
    SecondaryUp(e, n, x, y);
  else
    MiddleUp(e, n, x, y);
}

// The button the host names, as the engine's primary/secondary/middle slot.
int ButtonSlot(const Engine& e, int32_t host_button) {
  if (host_button == kMouseMiddle) return 2;
  bool left = host_button == kMouseLeft;
  bool primary = e.runtime.window.buttons_swapped ? !left : left;
  return primary ? 0 : 1;
}

void OnButton(Engine& e, const HostEvent& ev, bool down) {
  if (ev.code < kMouseLeft || ev.code > kMouseMiddle) return;
  int b = ButtonSlot(e, ev.code);
  int32_t& pending = e.runtime.window.pending[b];
  if (ev.window != 0) {
    // Display windows report in their own surface coordinates.
    if (down)
      ReportPress(e, b, ev.window, ev.x, ev.y);
    else
      ReportRelease(e, b, ev.window, ev.x, ev.y);
    return;
  }
  if (!e.runtime.input_enabled) return;
  int sx, sy;
  if (!ToSurface(e, ev.x, ev.y, &sx, &sy)) {
    for (int32_t& p : e.runtime.window.pending)
      if (p != kPressNone) p = kPressLeft;
    if (!down && pending != kPressNone) pending = kPressNone;
    return;
  }
  if (down) {
    if (pending == 0) return;  // already pressed here
    pending = 0;
    ReportPress(e, b, 0, sx, sy);
    if (b == 0 && e.runtime.click_on_press && pending == 0) {
      pending = kPressConsumed;
      ReportRelease(e, b, 0, sx, sy);
    }
    return;
  }
  // A release after the pointer left, or after a click-on-press, reports
  // nothing; either way the next press starts afresh.
  bool report = pending == 0;
  pending = kPressNone;
  if (report) ReportRelease(e, b, 0, sx, sy);
}

void OnMove(Engine& e, const HostEvent& ev) {
  if (ev.window != 0) {
    MouseMove(e, ev.window, ev.x, ev.y);
    return;
  }
  if (!e.runtime.input_enabled) return;
  int sx, sy;
  if (!ToSurface(e, ev.x, ev.y, &sx, &sy)) {
    for (int32_t& p : e.runtime.window.pending)
      if (p != kPressNone) p = kPressLeft;
    return;
  }
  MouseMove(e, 0, sx, sy);
}

void PostWheelEntry(Engine& e, const WheelEntry& w) {
  HostEvent ev;
  switch (w.message) {
    case kWmKeyDown:
      ev.kind = HostEventKind::kKeyDown;
      ev.code = w.wparam;
      break;
    case kWmKeyUp:
      ev.kind = HostEventKind::kKeyUp;
      ev.code = w.wparam;
      break;
    case kWmLButtonDown:
    case kWmLButtonUp:
    case kWmRButtonDown:
    case kWmRButtonUp:
    case kWmMButtonDown:
    case kWmMButtonUp: {
      // lParam holds the client point, x in the low word.
      const int32_t m = w.message;
      ev.kind = (m == kWmLButtonDown || m == kWmRButtonDown || m == kWmMButtonDown) ? HostEventKind::kMouseDown
                                                                                    : HostEventKind::kMouseUp;
      ev.code = m <= kWmLButtonUp ? kMouseLeft : m <= kWmRButtonUp ? kMouseRight : kMouseMiddle;
      ev.x = static_cast<int16_t>(w.lparam & 0xFFFF);
      ev.y = static_cast<int16_t>((w.lparam >> 16) & 0xFFFF);
      break;
    }
    default:
      LogWrite(e.log, LogLevel::kDebug, "wheel: message 0x%x is not posted", static_cast<unsigned>(w.message));
      return;
  }
  e.host.events->PostEvent(ev);
}

void OnWheel(Engine& e, int32_t delta) {
  RuntimeState& r = e.runtime;
  if (!r.wheel_map_enabled) return;
  const WheelEntry* list = delta > 0 ? r.wheel_forward : r.wheel_backward;
  for (int i = 0; i < kWheelListSize; ++i)
    if (list[i].message != 0) PostWheelEntry(e, list[i]);
}

void AboutBox(Engine& e) {
  AboutDialog(e);
  AfterModalDialog(e);
}

void OnCommand(Engine& e, int32_t code) {
  code &= 0xFFFF;
  if (code == kAboutCommand) {
    AboutBox(e);
    return;
  }
  e.script.events.last_menu_command = static_cast<uint16_t>(code);
  // A failed entry has stopped the program; nothing follows here either way.
  static_cast<void>(RequestEvent(e, kMenuEvent, code, 0));
}

}  // namespace

void MainWndProc(Engine& e, const HostEvent& event) {
  // A blocking screen effect takes a key or button message as its end; the
  // message goes no further.
  if (RunMode(e) == RunModeId::kEffect &&
      (event.kind == HostEventKind::kKeyDown || event.kind == HostEventKind::kKeyUp ||
       event.kind == HostEventKind::kMouseDown || event.kind == HostEventKind::kMouseUp)) {
    EffectInput(e);
    return;
  }
  switch (event.kind) {
    case HostEventKind::kDestroy:
      Shutdown(e);
      e.host.events->PostQuit(0);
      break;
    case HostEventKind::kTimer:
      EngineStep(e);
      PresentAfterStep(e);
      break;
    case HostEventKind::kResize:
      OnSize(e, event.x, event.y);
      break;
    case HostEventKind::kFocusIn:
      OnActivate(e, true);
      break;
    case HostEventKind::kFocusOut:
      OnActivate(e, false);
      break;
    case HostEventKind::kKeyDown:
      KeyDown(e, event.code);
      break;
    case HostEventKind::kKeyUp:
      KeyUp(e, event.code);
      break;
    case HostEventKind::kMouseDown:
      OnButton(e, event, true);
      break;
    case HostEventKind::kMouseUp:
      OnButton(e, event, false);
      break;
    case HostEventKind::kMouseMove:
      OnMove(e, event);
      break;
    case HostEventKind::kMouseWheel:
      OnWheel(e, event.code);
      break;
    case HostEventKind::kFullScreen:
      FullScreenFromHost(e, event.code != 0);
      break;
    case HostEventKind::kClose:
      // Closing is a menu event the script handles.
      PostCommand(e, kCloseCommand);
      break;
    case HostEventKind::kMaximize:
      PostCommand(e, kMaximizeCommand);
      break;
    case HostEventKind::kCommand:
      OnCommand(e, event.code);
      break;
    case HostEventKind::kQuit:
      // The player's (runtime/player_quit.cpp); run without it, a signal or
      // the session's end still ends the run in order.
      if (event.code == kQuitNow && !e.runtime.stopping) {
        e.runtime.stopping = 1;
        e.host.window->RequestDestroyMainWindow();
      }
      break;
    case HostEventKind::kPaint:
    case HostEventKind::kNone:
      break;
  }
}
