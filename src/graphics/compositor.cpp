/*
 * Surface pixels are first copied into a layer's front, converted to 24 bits, and the touched area
 * joins a dirty list when the layer is visible. ComposeFrame later rebuilds just those areas of
 * the canvas, painting window 0, then the stacked layers from back to front, with the video at its
 * owner's level or on top of everything. PresentFrame hands the result to the host. The
 * unpresented flag links the last two steps, so a canvas composed by another caller still reaches
 * the screen.
 */
#include "graphics/compositor.h"

#include <algorithm>
#include <cstring>

#include "graphics/pixel_rows.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"

namespace {

// The far edges are excluded, so a width is x1 - x0 and rectangles that merely touch do not
// overlap.
struct Edges {
  int64_t x0, y0, x1, y1;  // half-open
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Inputs that do not overlap give crossed edges, so the result needs an Empty test before its size
// is used.
Edges Intersect(const Edges& a, const Edges& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Edges LayerRect(const Layer& l) { return {l.x, l.y, int64_t{l.x} + l.w, int64_t{l.y} + l.h}; }

// Copies canvas-space rectangle r of a layer's front into the canvas.
void CopyLayer(Compositor& c, const Layer& l, const Edges& r) {
  // The caller has already clipped r to the canvas; this clips it to the layer, which may stick
  // out. For a layer at x -10 and r starting at 0, copying begins at the layer's column 10.
  Edges v = Intersect(r, LayerRect(l));
  if (v.Empty()) return;
  size_t bytes = static_cast<size_t>(v.x1 - v.x0) * 3;
  for (int64_t y = v.y0; y < v.y1; ++y) {
    const uint8_t* src = l.front.data() + ((y - l.y) * l.w + (v.x0 - l.x)) * 3;
    uint8_t* dst = c.canvas.data() + (y * c.w + v.x0) * 3;
    std::memcpy(dst, src, bytes);
  }
}

// The video's picture inside canvas-space rectangle r: clipped to its
// window's layer, or over the whole canvas with black around it.
void CopyVideo(Compositor& c, const Layer* owner, const Edges& r) {
  const VideoOverlay& v = c.video;
  Edges pic{v.x, v.y, int64_t{v.x} + v.w, int64_t{v.y} + v.h};
  Edges area = Intersect(r, {0, 0, c.w, c.h});
  if (owner) {
    // The picture's position is relative to its window, so it is moved to canvas space before
    // clipping.
    pic = {owner->x + pic.x0, owner->y + pic.y0, owner->x + pic.x1, owner->y + pic.y1};
    area = Intersect(area, Intersect(pic, LayerRect(*owner)));
  } else {
    // Black goes over the whole area first, and the picture is then copied over its part of it.
    for (int64_t y = area.y0; y < area.y1; ++y)
      std::memset(c.canvas.data() + (y * c.w + area.x0) * 3, 0, static_cast<size_t>(area.x1 - area.x0) * 3);
    area = Intersect(area, pic);
  }
  if (area.Empty()) return;
  size_t bytes = static_cast<size_t>(area.x1 - area.x0) * 3;
  for (int64_t y = area.y0; y < area.y1; ++y) {
    const uint8_t* src = v.bgr.data() + ((y - pic.y0) * v.w + (area.x0 - pic.x0)) * 3;
    std::memcpy(c.canvas.data() + (y * c.w + area.x0) * 3, src, bytes);
  }
}

}  // namespace

// Real windows other than the main one draw to their own layer; everything else that exists falls
// back to the main layer.
Layer* TargetLayer(Engine& e, int n) {
  SubWin* w = Win(e, n);
  if (!w) return nullptr;
  if (n != kMainWindow && IsRealWindow(*w)) return &w->layer;
  return &e.graphics.windows[kMainWindow].layer;
}

void BlitToLayer(Engine& e, Layer& layer, const Surface& src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                 int32_t dy) {
  if (layer.front.empty() || !src.pixels) return;
  int64_t x0 = sx, y0 = sy, x1 = dx, y1 = dy, cw = w, ch = h;
  // Cutting a negative source edge moves the destination by the same amount: sx -5, w 20, dx 0
  // becomes x0 0, cw 15, x1 5.
  if (x0 < 0) {
    cw += x0;
    x1 -= x0;
    x0 = 0;
  }
  if (y0 < 0) {
    ch += y0;
    y1 -= y0;
    y0 = 0;
  }
  // The destination comes second because it can only push the source start further in, so x0 stays
  // at or above 0.
  if (x1 < 0) {
    cw += x1;
    x0 -= x1;
    x1 = 0;
  }
  if (y1 < 0) {
    ch += y1;
    y0 -= y1;
    y1 = 0;
  }
  cw = std::min({cw, int64_t{src.width} - x0, int64_t{layer.w} - x1});
  ch = std::min({ch, int64_t{src.height} - y0, int64_t{layer.h} - y1});
  if (cw <= 0 || ch <= 0) return;
  for (int64_t r = 0; r < ch; ++r) {
    const uint8_t* s = src.pixels.get() + (y0 + r) * src.stride + x0 * (src.depth == 24 ? 3 : 1);
    uint8_t* d = layer.front.data() + ((y1 + r) * layer.w + x1) * 3;
    if (src.depth == 24) {
      std::memcpy(d, s, static_cast<size_t>(cw) * 3);
    } else {
      ConvertRow8To24(d, s, cw, src.colours);
    }
  }
  // A hidden layer's front is still updated, but nothing on the canvas changes. The dirty
  // rectangle is in canvas space, hence the layer's origin.
  if (layer.visible) {
    MarkDirty(e, static_cast<int32_t>(layer.x + x1), static_cast<int32_t>(layer.y + y1), static_cast<int32_t>(cw),
              static_cast<int32_t>(ch));
  }
}

void RepaintRect(Engine& e, int n, int32_t x, int32_t y, int32_t w, int32_t h) {
  SubWin* win = Win(e, n);
  if (!win || !win->surface) return;
  // A memory surface has no screen of its own, so it is ignored here rather than sent to the main
  // layer.
  if (n != kMainWindow && !IsRealWindow(*win)) return;
  BlitToLayer(e, win->layer, *win->surface, x, y, w, h, x, y);
}

void SizeLayer(Engine&, SubWin& w) {
  if (!w.surface) return;
  w.layer.w = w.surface->width;
  w.layer.h = w.surface->height;
  // Rows are packed at w * 3 bytes without padding, which the row arithmetic of the copies relies
  // on. Earlier contents are lost.
  w.layer.front.assign(static_cast<size_t>(w.layer.w) * w.layer.h * 3, 0);
}

void ExposeBelow(Engine& e, int n) {
  GraphicsState& g = e.graphics;
  const Layer& gone = g.windows[n].layer;
  Edges r = LayerRect(gone);
  // stack[0] is the front-most window, so entries after n lie below it. If n is not stacked, the
  // loop below has nothing to do and only the main window is repainted.
  int i = 0;
  while (i < g.stack_count && g.stack[i] != n) ++i;
  auto expose = [&](int m) {
    const Layer& l = g.windows[m].layer;
    if (!l.visible) return;
    Edges v = Intersect(r, LayerRect(l));
    if (v.Empty()) return;
    RepaintRect(e, m, static_cast<int32_t>(v.x0 - l.x), static_cast<int32_t>(v.y0 - l.y),
                static_cast<int32_t>(v.x1 - v.x0), static_cast<int32_t>(v.y1 - v.y0));
  };
  for (int j = i + 1; j < g.stack_count; ++j) expose(g.stack[j]);
  expose(kMainWindow);
  // Covers parts of the rectangle where no visible layer was repainted. Window n itself is not
  // hidden here: ComposeFrame keeps drawing it while it is stacked and visible.
  MarkDirty(e, gone.x, gone.y, gone.w, gone.h);
}

int WindowAtPoint(Engine& e, int32_t x, int32_t y, int32_t* lx, int32_t* ly) {
  const GraphicsState& g = e.graphics;
  // Searches front to back, so the first hit is the window seen at that point.
  for (int i = 0; i < g.stack_count; ++i) {
    const Layer& l = g.windows[g.stack[i]].layer;
    if (!l.visible || l.front.empty()) continue;
    int64_t px = int64_t{x} - l.x, py = int64_t{y} - l.y;
    if (px >= 0 && py >= 0 && px < l.w && py < l.h) {
      *lx = static_cast<int32_t>(px);
      *ly = static_cast<int32_t>(py);
      return g.stack[i];
    }
  }
  *lx = x;
  *ly = y;
  return kMainWindow;
}

void MarkDirty(Engine& e, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  Compositor& c = e.graphics.screen;
  DirtyRect r{x, y, w, h};
  if (c.dirty_count == kMaxDirtyRects) {
    // Too many pieces: one bounding box covers them all.
    int64_t x0 = x, y0 = y, x1 = int64_t{x} + w, y1 = int64_t{y} + h;
    // The box starts as the new rectangle and grows over the old ones: {50, 20, 5, 5} with {0, 0,
    // 10, 10} gives {0, 0, 55, 25}.
    for (int i = 0; i < c.dirty_count; ++i) {
      const DirtyRect& d = c.dirty[i];
      x0 = std::min<int64_t>(x0, d.x);
      y0 = std::min<int64_t>(y0, d.y);
      x1 = std::max<int64_t>(x1, int64_t{d.x} + d.w);
      y1 = std::max<int64_t>(y1, int64_t{d.y} + d.h);
    }
    // The width is capped at INT32_MAX, so from an origin of INT32_MIN the box would end at -1 and
    // miss the canvas. From half of that it still reaches 2^30 - 1.
    x0 = std::max<int64_t>(x0, INT32_MIN / 2);
    y0 = std::max<int64_t>(y0, INT32_MIN / 2);
    c.dirty[0] = {static_cast<int32_t>(x0), static_cast<int32_t>(y0),
                  static_cast<int32_t>(std::min<int64_t>(x1 - x0, INT32_MAX)),
                  static_cast<int32_t>(std::min<int64_t>(y1 - y0, INT32_MAX))};
    c.dirty_count = 1;
    return;
  }
  c.dirty[c.dirty_count++] = r;
}

void MarkAllDirty(Engine& e) {
  Compositor& c = e.graphics.screen;
  // The size need not be known, as ComposeFrame clips each rectangle to the canvas.
  c.dirty[0] = {0, 0, INT32_MAX, INT32_MAX};
  c.dirty_count = 1;
}

SurfaceView ComposeFrame(Engine& e) {
  GraphicsState& g = e.graphics;
  Compositor& c = g.screen;
  const Layer& main = g.windows[kMainWindow].layer;
  if (main.front.empty()) return SurfaceView{};
  if (c.w != main.w || c.h != main.h) {
    c.w = main.w;
    c.h = main.h;
    c.canvas.assign(static_cast<size_t>(c.w) * c.h * 3, 0);
    MarkAllDirty(e);
  }
  Edges all{0, 0, c.w, c.h};
  // Set here but cleared only after a present, because the dirty list is emptied below whether or
  // not the frame is shown.
  if (c.dirty_count > 0) c.unpresented = true;
  for (int i = 0; i < c.dirty_count; ++i) {
    const DirtyRect& d = c.dirty[i];
    Edges r = Intersect(all, {d.x, d.y, int64_t{d.x} + d.w, int64_t{d.y} + d.h});
    if (r.Empty()) continue;
    const VideoOverlay& v = c.video;
    CopyLayer(c, main, r);
    if (v.shown && !v.full_screen && v.window == kMainWindow) CopyVideo(c, &main, r);
    // Counts down so that the front-most layer, at index 0, is painted last.
    for (int j = g.stack_count - 1; j >= 0; --j) {
      const Layer& l = g.windows[g.stack[j]].layer;
      if (!l.visible || l.front.empty()) continue;
      CopyLayer(c, l, r);
      if (v.shown && !v.full_screen && v.window == g.stack[j]) CopyVideo(c, &l, r);
    }
    if (v.shown && v.full_screen) CopyVideo(c, nullptr, r);
    c.composed_pixels += static_cast<uint64_t>((r.x1 - r.x0) * (r.y1 - r.y0));
  }
  c.dirty_count = 0;
  SurfaceView v;
  // The view points into the canvas rather than owning a copy, so a later change of window 0's
  // size invalidates it.
  v.bits = c.canvas.data();
  v.width = c.w;
  v.height = c.h;
  v.stride = c.w * 3;
  v.depth = 24;
  return v;
}

void PresentFrame(Engine& e) {
  Compositor& c = e.graphics.screen;
  SurfaceView v = ComposeFrame(e);
  // Without a host window the flag stays set, and the frame is presented once there is one.
  if (!c.unpresented || !v.bits || !e.host.window) return;
  e.host.window->Present(v);
  c.unpresented = false;
}
