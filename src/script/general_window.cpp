// Zoom, display state and the display-window utilities. Screen coordinates
// are those of the main window's view: the game has no screen beyond it, so
// its client origin is the screen origin.
#include "graphics/display_mode.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/general_util.h"

using general::Store;
using general::UsedWin;

namespace {

// ShowWindow commands that leave a window off the screen: hide and the
// minimising ones.
bool HidesWindow(int32_t cmd) { return cmd == 0 || cmd == 2 || cmd == 6 || cmd == 7 || cmd == 11; }

// The zoom of the main window, the host window resized with it; a refused
// percentage offers Retry, and Cancel stops the program.
Flow Zoom(Engine& e, int32_t zx, int32_t zy) { return SetWindowPar(e, zx, zy) ? Flow::kNext : Flow::kStop; }

Flow CmdSetZoom(Engine& e) {
  StepHeader(e);
  int32_t z = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Zoom(e, z, z);
}

Flow CmdSetZoomXy(Engine& e) {
  StepHeader(e);
  int32_t zx = EvalExpr(e);
  int32_t zy = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Zoom(e, zx, zy);
}

Flow CmdGetZoom(Engine& e) {
  StepHeader(e);
  int32_t vx = EvalVarRef(e);
  int32_t vy = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  if (Store(e, vx, e.graphics.zoom_x.percent) == Flow::kStop) return Flow::kStop;
  return Store(e, vy, e.graphics.zoom_y.percent);
}

Flow CmdGetFullScreen(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t a = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (a != 0) return Flow::kNext;
  return Store(e, v, e.graphics.full_screen ? 1 : 0);
}

Flow CmdGetWindowPos(Engine& e) {
  StepHeader(e);
  EvalExpr(e);  // mode: screen and main-client coordinates coincide
  int32_t n = EvalExpr(e);
  int32_t r[4];
  for (int32_t& v : r) v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SubWin* w = UsedWin(e, n);
  int32_t x = 0, y = 0;
  if (!w || !GetWindowClientPos(e, n, &x, &y)) return Flow::kNext;
  const int32_t out[4] = {x, y, w->width, w->height};
  for (int i = 0; i < 4; ++i)
    if (Store(e, r[i], out[i]) == Flow::kStop) return Flow::kStop;
  return Flow::kNext;
}

Flow CmdMoveWindow(Engine& e) {
  StepHeader(e);
  EvalExpr(e);  // mode, as in get_window_pos
  int32_t n = EvalExpr(e);
  int32_t x = EvalExpr(e);
  int32_t y = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (UsedWin(e, n)) MoveSubWin(e, n, x, y);
  return Flow::kNext;
}

// A window number outside the table is not in use either.
Flow CmdWindowInUse(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t n = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, UsedWin(e, n) ? 1 : 0);
}

Flow CmdGetWindowColor(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t n = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  SubWin* w = UsedWin(e, n);
  if (!w) return Flow::kNext;
  return Store(e, v, static_cast<int32_t>(w->color));
}

// The main window belongs to the host; display windows show or hide.
Flow CmdShowWindow(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  int32_t cmd = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (n != kMainWindow && UsedWin(e, n)) ShowSubWin(e, n, !HidesWindow(cmd));
  return Flow::kNext;
}

// Activation changes neither the stacking nor the picture of a composed
// view: only the operand is checked.
Flow CmdActivateWindow(Engine& e) {
  StepHeader(e);
  EvalExpr(e);
  return Flow::kNext;
}

Flow CmdSetMovable(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  int32_t a = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (SubWin* w = UsedWin(e, n)) w->movable = a;
  return Flow::kNext;
}

void SetDragFields(SubWin& w, const int32_t d[4]) {
  w.drag_left = d[0];
  w.drag_top = d[1];
  w.drag_right = d[2];
  w.drag_bottom = d[3];
}

Flow CmdSetDrag(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  int32_t d[4];
  for (int32_t& v : d) v = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (SubWin* w = UsedWin(e, n)) SetDragFields(*w, d);
  return Flow::kNext;
}

Flow CmdSetDragAll(Engine& e) {
  StepHeader(e);
  int32_t d[4];
  for (int32_t& v : d) v = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  for (SubWin& w : e.graphics.windows) SetDragFields(w, d);
  return Flow::kNext;
}

// The records keep their sizes; every blit clips against the surface it
// really has, so windows of different sizes stay safe.
Flow CmdSwapSurfaces(Engine& e) {
  StepHeader(e);
  int32_t a = EvalExpr(e);
  int32_t b = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (UsedWin(e, a) && UsedWin(e, b)) SwapSurfaces(e, a, b);
  return Flow::kNext;
}

Flow CmdGetWindowField(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t n = EvalExpr(e);
  int32_t i = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  int32_t value = 0;
  // A free or destroyed record still holds its fields; only drawing needs a
  // surface.
  if (!GetWindowField(e, n, i, &value)) return Flow::kNext;
  return Store(e, v, value);
}

Flow CmdSetWindowField(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  int32_t i = EvalExpr(e);
  int32_t x = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  (void)SetWindowField(e, n, i, x);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"get_window_pos", CmdGetWindowPos},     {"window_in_use", CmdWindowInUse},
    {"show_window", CmdShowWindow},          {"set_zoom", CmdSetZoom},
    {"activate_window", CmdActivateWindow},  {"set_drag_all", CmdSetDragAll},
    {"set_zoom_xy", CmdSetZoomXy},           {"move_window", CmdMoveWindow},
    {"set_movable", CmdSetMovable},          {"get_zoom", CmdGetZoom},
    {"swap_surfaces", CmdSwapSurfaces},      {"set_drag", CmdSetDrag},
    {"get_window_field", CmdGetWindowField}, {"set_window_field", CmdSetWindowField},
    {"get_full_screen", CmdGetFullScreen},   {"get_window_color", CmdGetWindowColor},
};

}  // namespace

std::span<const CommandBinding> GeneralWindowCommandBindings() { return kBindings; }
