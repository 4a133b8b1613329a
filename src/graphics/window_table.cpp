/*
 * Keeps the fixed table of window records, each with an optional surface for pixels and a layer
 * for its place on the screen. A record of type 1 with a layer id is a real window and is stacked
 * on the screen; others only hold pixels and a stored position. Creation fills in size and style,
 * then SetupWindow works out geometry and layer, CreateDIB makes the pixels, and RestackWindows
 * rebuilds the drawing order. Changes to a layer mark the screen dirty, and areas being uncovered
 * are exposed before the layer changes. Scripts read and write the record fields by index.
 */
#include "graphics/window_table.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "graphics/window_frame.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

// Takes 64 bits so a script value is range-checked before it is narrowed. Returns null outside the
// table.
SubWin* Win(Engine& e, int64_t n) {
  if (n < 0 || n >= kWindowCount) return nullptr;
  return &e.graphics.windows[n];
}

// Null both for an invalid number and for a free record, so one test covers the two.
Surface* WinSurface(Engine& e, int64_t n) {
  SubWin* w = Win(e, n);
  return w ? w->surface.get() : nullptr;
}

// The surface alone marks a record as used; type and size survive DestroySubWin.
bool WindowInUse(Engine& e, int64_t n) { return WinSurface(e, n) != nullptr; }

// The type alone isn't enough: create_window sets it before CreateWin gives the layer an id, and a
// destroyed window keeps its type but loses its layer.
bool IsRealWindow(const SubWin& w) { return w.type == 1 && w.layer.id != 0; }

namespace {

// Record fields wrap like the 32-bit values scripts store in them.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Takes the text area from the window's size, so width and height must be set first.
void ClearTextFields(SubWin& w) {
  w.area_width = w.width;
  w.area_height = w.height;
  w.cursor_x = w.cursor_y = w.area_x = w.area_y = 0;
  w.tab_pitch = w.line_start = w.wrap_margin = 0;
  w.back_mode = w.back_color = 0;
  w.indent_char = 0;
}

// Client origins of the main window and of display windows coincide with
// their outer positions plus the frame, so full-screen clamping works on the
// outer rectangle around the stored client position.
void ClampToScreen(Engine& e, SubWin& w) {
  const FrameMetrics& m = e.graphics.frame_metrics;
  int32_t fw = FrameWidth(e, w.style, w.ex_style);
  int32_t top = TopAllowance(e, w.style, w.ex_style);
  int64_t x = int64_t{w.layer.x} - fw, y = int64_t{w.layer.y} - top;
  // Keeps at least a quarter of the zoomed frame on the screen. With a frame 400 wide and a screen
  // of 1000, the outer x is held to -300..900. The zoomed frame sizes must be current, so
  // WindowGeometry has to run first.
  x = std::min<int64_t>(x, m.cx_fullscreen - w.zoomed_frame_width / 4);
  y = std::min<int64_t>(y, m.cy_fullscreen - w.zoomed_frame_height / 4);
  x = std::max<int64_t>(x, -3 * int64_t{w.zoomed_frame_width} / 4);
  y = std::max<int64_t>(y, -3 * int64_t{w.zoomed_frame_height} / 4);
  w.layer.x = Wrap(x + fw);
  w.layer.y = Wrap(y + top);
}

// Multiplies in 64 bits and truncates: 641 at 150 percent is 961.
int32_t Scale(int32_t v, int32_t percent) { return Wrap(int64_t{v} * percent / 100); }

}  // namespace

void InitWindowTable(Engine& e) {
  GraphicsState& g = e.graphics;
  for (SubWin& w : g.windows) {
    w.surface.reset();
    // The cast assigns the base part alone, so surface and layer are reset by their own lines.
    static_cast<SubWinFields&>(w) = SubWinFields{};
    w.layer = Layer{};
    w.palette_active = 1;
  }
  SubWin& main = g.windows[kMainWindow];
  main.type = 1;
  main.hwnd = g.main_hwnd;
  main.layer.id = g.main_hwnd;
  main.layer.visible = true;
  // Rests at -1; RestackWindows raises it to 0 while it works and lowers it again.
  g.restack_guard = -1;
  g.zoom_x = g.zoom_y = ZoomAxis{};
  g.stack_count = 0;
}

void InitWindowTableAtStart(Engine& e, int32_t w, int32_t h) {
  // Must come first, as it clears the size and style set below.
  InitWindowTable(e);
  SubWin& main = e.graphics.windows[kMainWindow];
  main.width = w;
  main.height = h;
  main.style = kMainWindowStyle;
  main.ex_style = 0;
  main.zorder = 0;
  e.graphics.select_depth = 8;
}

void SetSelectSurfaceSize(Engine& e, int32_t w, int32_t h) {
  e.graphics.select_width = w;
  e.graphics.select_height = h;
}

int CreateMainSurface(Engine& e, int32_t w, int32_t h) {
  SubWin& main = e.graphics.windows[kMainWindow];
  main.width = w;
  main.height = h;
  main.type = 1;
  // The layer id has to exist before CreateDIB, which sizes and repaints the layer only for a real
  // window.
  if (!SetupWindow(e, kMainWindow, 0, 0, 0)) return 0;
  return CreateDIB(e, kMainWindow, e.graphics.palette.current, 8);
}

// Frees the pixels and their handles; the layers and other fields stay as they are.
void ReleaseWindows(Engine& e) {
  for (SubWin& w : e.graphics.windows) {
    w.surface.reset();
    w.bitmap = w.bits = 0;
  }
}

// Replaces the window's surface with a zeroed one of the record's width and height. The old
// surface goes first, so a failure leaves the record free. Text and drag fields are reset too, and
// callers that want to keep them must copy them back afterwards.
int CreateDIB(Engine& e, int n, const uint32_t* colours, int depth) {
  SubWin* w = Win(e, n);
  if (!w) return 0;
  w->surface.reset();
  w->bitmap = w->bits = 0;
  w->color = static_cast<uint32_t>(depth);
  ClearTextFields(*w);
  // Rows are padded to a multiple of 8 pixels: width 641 gives 648, a stride of 648 bytes at 8
  // bits and 1944 at 24.
  int64_t padded = (int64_t{w->width} + 7) / 8 * 8;
  w->padded_width = static_cast<int32_t>(padded);
  w->padded_height = w->height;
  w->stride = static_cast<int32_t>(padded * (depth == 24 ? 3 : 1));
  w->rows = w->height;
  w->movable = 1;
  int32_t drag = n == kMainWindow ? 0 : -1;
  w->drag_left = w->drag_top = w->drag_right = w->drag_bottom = drag;

  std::unique_ptr<Surface> s;
  for (;;) {
    // An invalid size or depth leads to the same box as a failed allocation; any answer but Retry
    // returns 0.
    bool valid = (depth == 8 || depth == 24) && w->width >= 1 && w->width <= kMaxSurfaceSide && w->height >= 1 &&
                 w->height <= kMaxSurfaceSide;
    if (valid) {
      size_t size = static_cast<size_t>(w->stride) * static_cast<size_t>(w->height);
      s = std::make_unique<Surface>();
      // nothrow yields null instead of an exception, so the user can be asked; the trailing
      // parentheses zero the pixels.
      s->pixels.reset(new (std::nothrow) uint8_t[size]());
      if (s->pixels) {
        s->size = size;
        s->width = w->width;
        s->height = w->height;
        s->padded_width = w->padded_width;
        s->stride = w->stride;
        s->depth = depth;
        break;
      }
    }
    if (ErrorBox(e, "画面が確保できません(CreateDIB)", kBoxRetryCancel) != kIdRetry) return 0;
  }
  if (colours) std::memcpy(s->colours, colours, sizeof s->colours);
  // A fresh id for each surface lets a running transition notice that its window's surface was
  // replaced: ClsStep and CopyStep compare it with the id they hold.
  s->id = e.graphics.next_id++;
  w->bitmap = s->id;
  // A number for scripts to read, not an address; bit 30 keeps it distinct from the bitmap value.
  w->bits = s->id | 0x40000000u;
  w->surface = std::move(s);
  if (IsRealWindow(*w)) {
    SizeLayer(e, *w);
    RepaintRect(e, n, 0, 0, w->width, w->height);
  }
  return 1;
}

// Only the client area is zoomed, the frame keeps its size. With width 640, a frame of 4 and 200
// percent, frame_width is 648 and zoomed_frame_width 648 + 1280 - 640 = 1288.
void WindowGeometry(Engine& e, SubWin& w) {
  int32_t fw = FrameWidth(e, w.style, w.ex_style);
  int32_t fh = FrameHeight(e, w.style, w.ex_style);
  int32_t top = TopAllowance(e, w.style, w.ex_style);
  w.zoomed_width = Scale(w.width, e.graphics.zoom_x.percent);
  w.zoomed_height = Scale(w.height, e.graphics.zoom_y.percent);
  w.frame_width = Wrap(int64_t{w.width} + 2 * fw);
  w.frame_height = Wrap(int64_t{w.height} + fh + top);
  w.zoomed_frame_width = Wrap(int64_t{w.frame_width} + w.zoomed_width - w.width);
  w.zoomed_frame_height = Wrap(int64_t{fh} + top + w.zoomed_height);
}

// Expects type, size and style in the record already. A real window gets geometry and a layer; any
// other type only stores its position and borrows the main window's handle.
int SetupWindow(Engine& e, int n, uint32_t zorder, int32_t x, int32_t y) {
  SubWin* w = Win(e, n);
  if (!w) return 0;
  if (w->type == 1) {
    WindowGeometry(e, *w);
    return CreateWin(e, n, zorder, x, y);
  }
  w->hwnd = e.graphics.main_hwnd;
  w->zorder = zorder;
  w->locate_x = x;
  w->locate_y = y;
  return 1;
}

int CreateWin(Engine& e, int n, uint32_t zorder, int32_t x, int32_t y) {
  SubWin* w = Win(e, n);
  if (!w) return 0;
  GraphicsState& g = e.graphics;
  // The main window ignores x and y and keeps the host's handle as its layer id.
  if (n == kMainWindow) {
    w->layer.id = g.main_hwnd;
  } else {
    // An existing id is kept, so setting up a window again doesn't change its handle.
    if (w->layer.id == 0) w->layer.id = g.next_id++;
    w->layer.x = x;
    w->layer.y = y;
    if (g.full_screen) ClampToScreen(e, *w);
  }
  w->hwnd = w->layer.id;
  w->layer.visible = true;
  w->zorder = zorder;
  RestackWindows(e);
  return 1;
}

void DestroySubWin(Engine& e, int n) {
  SubWin* w = Win(e, n);
  if (!w) return;
  // Called while surface and layer are still in place, so the hook can look at the window that is
  // closing.
  if (e.hooks.window_closing) e.hooks.window_closing(e, n);
  if (n != kMainWindow && w->layer.id != 0) {
    // Needs the old position and size, so it runs before the layer is cleared.
    if (w->layer.visible) ExposeBelow(e, n);
    w->layer = Layer{};
  }
  w->surface.reset();
  // The main window loses only its surface; its layer and handle remain.
  w->hwnd = n == kMainWindow ? e.graphics.main_hwnd : 0;
  w->bitmap = w->bits = 0;
  RestackWindows(e);
}

void RestackWindows(Engine& e) {
  GraphicsState& g = e.graphics;
  struct Key {
    int64_t key;
    int32_t n;
  };
  Key keys[kWindowCount];
  for (int n = 0; n < kWindowCount; ++n) {
    const SubWin& w = g.windows[n];
    bool real = n != kMainWindow && IsRealWindow(w);
    // INT64_MAX lies above any 32-bit z order, so records that aren't stacked sort to the end,
    // where the loop below stops.
    keys[n] = {real ? int64_t{w.zorder} : INT64_MAX, n};
  }
  // Stable, so equal z orders stay in table order: windows 5 and 9 with the same value are stacked
  // as 5, then 9.
  std::stable_sort(keys, keys + kWindowCount, [](const Key& a, const Key& b) { return a.key < b.key; });
  ++g.restack_guard;
  g.stack_count = 0;
  // Every window placed behind its predecessor is shown as well, so a
  // restack brings back a real window that the script had hidden.
  for (const Key& k : keys) {
    if (k.key == INT64_MAX) break;
    g.stack[g.stack_count++] = k.n;
    SubWin& w = g.windows[k.n];
    if (!w.layer.visible && w.surface) RepaintRect(e, k.n, 0, 0, w.surface->width, w.surface->height);
    w.layer.visible = true;
  }
  --g.restack_guard;
  // The order may have changed anywhere, so the whole screen is redrawn.
  MarkAllDirty(e);
}

namespace {

// One copy step of change_window: record a into record b as type t at (x, y).
int CopyWindowStep(Engine& e, int a, int b, uint32_t t, int32_t x, int32_t y) {
  SubWin& A = e.graphics.windows[a];
  SubWin& B = e.graphics.windows[b];
  B.type = t;
  B.width = A.width;
  B.height = A.height;
  B.style = A.style;
  B.ex_style = A.ex_style;
  // Only a 24-bit source gives a 24-bit copy; anything else becomes 8-bit.
  int depth = A.surface && A.surface->depth == 24 ? 24 : 8;
  // Size and style must be in B by now, as both calls read them from the record.
  if (!SetupWindow(e, b, A.zorder, x, y) || !CreateDIB(e, b, e.graphics.palette.current, depth)) {
    ErrorBox(e, "初期化に失敗しました(change_window)", kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return 0;
  }
  // Copied only here because CreateDIB has just reset the text and drag fields of B.
  B.back_mode = A.back_mode;
  B.back_window = A.back_window;
  B.back_x = A.back_x;
  B.back_y = A.back_y;
  B.back_key = A.back_key;
  B.drag_left = A.drag_left;
  B.drag_top = A.drag_top;
  B.drag_right = A.drag_right;
  B.drag_bottom = A.drag_bottom;
  B.wrap_margin = A.wrap_margin;
  B.tab_pitch = A.tab_pitch;
  B.line_start = A.line_start;
  B.indent_char = A.indent_char;
  B.area_x = A.area_x;
  B.area_y = A.area_y;
  B.cursor_x = A.cursor_x;
  B.cursor_y = A.cursor_y;
  B.area_width = A.area_width;
  B.area_height = A.area_height;
  CopyRect(e, 0, -1, ColourForm::kIndex, {a, {0, 0, A.width, A.height}}, {b, 0, 0}, Refresh::kYes);
  // Record a is freed only after its pixels and fields have been copied; the second step of
  // change_window then fills it again.
  DestroySubWin(e, a);
  return 1;
}

}  // namespace

// Window 0 is the main window and 260 the scratch record: neither changes
// kind. A free record has nothing to move.
int change_window(Engine& e, int n, int to_real) {
  SubWin* w = Win(e, n);
  // Returns 1 because there is nothing to do, which the command takes as success.
  if (!w || n == kMainWindow || n == kScratchWindow || !w->surface) return 1;
  if (to_real != 0) {
    if (w->type == 1) return 1;
    // Whatever a script left in the scratch record is dropped, since both directions pass through
    // it: a record can't be source and target of one copy step.
    if (WindowInUse(e, kScratchWindow)) DestroySubWin(e, kScratchWindow);
    // Read before the first step, which destroys record n and reuses its fields.
    int32_t x = w->locate_x, y = w->locate_y;
    if (!CopyWindowStep(e, n, kScratchWindow, 0, x, y)) return 0;
    return CopyWindowStep(e, kScratchWindow, n, 1, x, y);
  }
  if (w->type == 0) return 1;
  if (WindowInUse(e, kScratchWindow)) DestroySubWin(e, kScratchWindow);
  // A real window's place is in its layer, which the first step clears, so it is saved here and
  // becomes the stored position.
  int32_t x = w->layer.x, y = w->layer.y;
  if (!CopyWindowStep(e, n, kScratchWindow, 0, x, y)) return 0;
  return CopyWindowStep(e, kScratchWindow, n, 0, x, y);
}

// Returns 1 for an invalid number without doing anything, and 0 only after the program has been
// stopped.
int create_window(Engine& e, int n, uint32_t type, uint32_t zorder, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t style, uint32_t ex_style) {
  SubWin* r = Win(e, n);
  if (!r) return 1;
  // Re-creating the main window only replaces its surface.
  if (n != kMainWindow && r->surface) DestroySubWin(e, n);
  // The main window is always a real one, whatever type the script asks for.
  r->type = n == kMainWindow ? 1 : type;
  r->width = w;
  r->height = h;
  r->style = style | kWsPopup;
  r->ex_style = ex_style;
  // SetupWindow goes first so that a real window already has its layer when CreateDIB sizes and
  // repaints it.
  if (!SetupWindow(e, n, zorder, x, y) || !CreateDIB(e, n, e.graphics.palette.current, 8)) {
    ErrorBox(e, "初期化に失敗しました(create_window)", kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return 0;
  }
  RestackWindows(e);
  return 1;
}

void destroy_window(Engine& e, int n) {
  // The check keeps the closing hook from running for a record that is already free.
  if (WindowInUse(e, n)) DestroySubWin(e, n);
}

// On 0 the outputs are left unset, so callers must test the result before using them.
int GetWindowClientPos(Engine& e, int n, int32_t* x, int32_t* y) {
  SubWin* w = Win(e, n);
  if (!w || !w->surface) return 0;
  if (n == kMainWindow) {
    *x = *y = 0;
  } else if (IsRealWindow(*w)) {
    *x = w->layer.x;
    *y = w->layer.y;
  } else {
    *x = w->locate_x;
    *y = w->locate_y;
  }
  return 1;
}

int MoveSubWin(Engine& e, int n, int32_t x, int32_t y) {
  SubWin* w = Win(e, n);
  if (!w || n == kMainWindow || !IsRealWindow(*w)) return 0;
  if (w->layer.x == x && w->layer.y == y) return 1;
  // Exposes the old place, so it has to come before the new position is stored.
  if (w->layer.visible) ExposeBelow(e, n);
  w->layer.x = x;
  w->layer.y = y;
  MarkAllDirty(e);
  return 1;
}

int ShowSubWin(Engine& e, int n, bool show) {
  SubWin* w = Win(e, n);
  if (!w || n == kMainWindow || !IsRealWindow(*w)) return 0;
  // Both calls depend on the old visible state and therefore precede its change; showing a visible
  // window again only marks the screen.
  if (w->layer.visible && !show) ExposeBelow(e, n);
  if (!w->layer.visible && show && w->surface) RepaintRect(e, n, 0, 0, w->surface->width, w->surface->height);
  w->layer.visible = show;
  MarkAllDirty(e);
  return 1;
}

namespace {

// Mode 0 is unscaled, 1 a whole multiple, 2 a fraction. For a fraction, cycle is the smallest
// pixel count that scales to a whole number: 150 gives 2 (3 pixels), 125 gives 4 (5 pixels). The
// search ends at 100 at the latest.
int SetAxis(ZoomAxis& a, int32_t percent) {
  a.percent = percent;
  if (percent == 100) {
    a.mode = 0;
    a.factor = 1;
    a.cycle = 1;
  } else if (percent % 100 == 0) {
    a.mode = 1;
    a.factor = percent / 100;
    a.cycle = 1;
  } else {
    a.mode = 2;
    int32_t c = 1;
    while ((int64_t{c} * percent) % 100 != 0) ++c;
    a.cycle = c;
  }
  return 1;
}

}  // namespace

int SetZoom(Engine& e, int32_t px, int32_t py) {
  // Both axes are checked before either is set, so a refused zoom changes nothing.
  if (px < 100 || py < 100) return 0;
  SetAxis(e.graphics.zoom_x, px);
  SetAxis(e.graphics.zoom_y, py);
  return ResizeWin0(e);
}

// Recomputes the geometry of the real windows after a zoom change. Clamping follows it because it
// works on the new zoomed frame sizes.
int ResizeWin0(Engine& e) {
  for (int n = 0; n < kWindowCount; ++n) {
    SubWin& w = e.graphics.windows[n];
    if (!IsRealWindow(w)) continue;
    WindowGeometry(e, w);
    if (n != kMainWindow && e.graphics.full_screen) ClampToScreen(e, w);
  }
  MarkAllDirty(e);
  return 1;
}

// Stores the layer positions that ResizeWin1 puts back, so it must run before them.
void SaveWindowOffsets(Engine& e) {
  for (int n = 0; n < kWindowCount; ++n) {
    const SubWin& w = e.graphics.windows[n];
    e.graphics.window_offsets[n][0] = w.layer.x;
    e.graphics.window_offsets[n][1] = w.layer.y;
  }
}

int ResizeWin1(Engine& e) {
  for (int n = 1; n < kWindowCount; ++n) {
    SubWin& w = e.graphics.windows[n];
    if (!IsRealWindow(w) || !w.surface) continue;
    w.layer.x = e.graphics.window_offsets[n][0];
    w.layer.y = e.graphics.window_offsets[n][1];
    // The saved place may not fit the current screen, so it is clamped again in full-screen mode.
    if (e.graphics.full_screen) ClampToScreen(e, w);
  }
  MarkAllDirty(e);
  return 1;
}

void ZoomBlt(Engine& e, WinRect src, WinPoint dst) { ShowRectOn(e, src, dst); }

namespace {

enum FieldKind : uint8_t { kPlain, kIndent };
struct FieldInfo {
  // Offset within SubWinFields, not within SubWin.
  size_t offset;
  FieldKind kind;
};

#define QF(name) \
  { offsetof(SubWinFields, name), kPlain }
// The position in this table is the field number scripts use, so the order must not change. Plain
// entries are copied as 4 bytes and must be 32 bits wide; indent_char is narrower and has its own
// kind.
constexpr FieldInfo kFields[42] = {
    QF(frame_width),
    QF(frame_height),
    QF(width),
    QF(height),
    QF(padded_width),
    QF(padded_height),
    QF(zoomed_frame_width),
    QF(zoomed_frame_height),
    QF(zoomed_width),
    QF(zoomed_height),
    QF(type),
    QF(cursor_x),
    QF(cursor_y),
    QF(area_x),
    QF(area_y),
    QF(area_width),
    QF(area_height),
    QF(tab_pitch),
    QF(line_start),
    QF(wrap_margin),
    QF(back_mode),
    QF(back_color),
    QF(back_window),
    QF(back_x),
    QF(back_y),
    QF(back_key),
    QF(palette_active),
    QF(movable),
    QF(drag_left),
    QF(drag_top),
    QF(drag_right),
    QF(drag_bottom),
    QF(zorder),
    QF(ex_style),
    QF(style),
    QF(hwnd),
    QF(bitmap),
    QF(bits),
    {offsetof(SubWinFields, indent_char), kIndent},
    QF(color),
    QF(stride),
    QF(rows),
};
#undef QF

}  // namespace

bool GetWindowField(Engine& e, int64_t n, int64_t i, int32_t* v) {
  SubWin* w = Win(e, n);
  // A refused index or window leaves *v untouched.
  if (!w || i < 0 || i >= 42) return false;
  // Casts to the base first, since the table's offsets count from there.
  const auto* base = reinterpret_cast<const unsigned char*>(static_cast<const SubWinFields*>(w));
  const FieldInfo& f = kFields[i];
  if (f.kind == kIndent) {
    *v = w->indent_char;
  } else {
    std::memcpy(v, base + f.offset, sizeof *v);
  }
  return true;
}

// Stores the number and nothing more: a new width reaches the surface only when CreateDIB next
// reads it, and the frame sizes when WindowGeometry does.
bool SetWindowField(Engine& e, int64_t n, int64_t i, int32_t v) {
  SubWin* w = Win(e, n);
  if (!w || i < 0 || i >= 42) return false;
  auto* base = reinterpret_cast<unsigned char*>(static_cast<SubWinFields*>(w));
  const FieldInfo& f = kFields[i];
  // The handle fields keep what the script stores; the engine itself works
  // from the surface and layer, never from these values.
  if (f.kind == kIndent) {
    // Keeps the low 16 bits: 0x12345 is stored as 0x2345.
    w->indent_char = static_cast<uint16_t>(v);
  } else {
    std::memcpy(base + f.offset, &v, sizeof v);
  }
  return true;
}

// Exchanges the pixels with their handles in constant time. Size, position and text fields stay
// with their records.
void SwapSurfaces(Engine& e, int64_t a, int64_t b) {
  SubWin* wa = Win(e, a);
  SubWin* wb = Win(e, b);
  if (!wa || !wb || wa == wb) return;
  std::swap(wa->surface, wb->surface);
  std::swap(wa->bitmap, wb->bitmap);
  std::swap(wa->bits, wb->bits);
  RestackWindows(e);
}
