#include "text/draw_char.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"
#include "text/kanji_window.h"

namespace {

struct Box {
  int32_t x, y, w, h;
};

// The rectangles of one decorated cell: the background fill, the shadows
// and the text stamps, relative to the glyph origin and cell size.
struct Decoration {
  Box fill;
  Box shadow[2];
  int shadows = 0;
  Box text[2];
  int texts = 0;
};

// The decoration of a cell W x H at (X, Y). `option` is the option-text
// variant: style 3 inside the box keeps its shadows one row shorter.
Decoration Decorate(int32_t style, bool inside, int32_t X, int32_t Y, int32_t W, int32_t H, bool option) {
  Decoration d;
  d.text[d.texts++] = {X, Y, W, H};
  switch (style) {
    case 0:
      d.fill = {X, Y, W, H};
      break;
    case 1:
      d.fill = inside ? Box{X, Y, W, H} : Box{X, Y, W + 1, H};
      d.text[d.texts++] = inside ? Box{X + 1, Y, W - 1, H} : Box{X + 1, Y, W, H};
      break;
    case 2:
      d.fill = inside ? Box{X, Y, W, H} : Box{X, Y, W + 1, H + 1};
      d.shadow[d.shadows++] = inside ? Box{X + 1, Y + 1, W - 1, H - 1} : Box{X + 1, Y + 1, W, H};
      break;
    default: {
      d.fill = inside ? Box{X, Y, W, H} : Box{X, Y, W + 2, H + 1};
      int32_t sh = inside && option ? H - 1 : H;
      d.shadow[d.shadows++] = inside ? Box{X + 1, Y + 1, W - 1, sh} : Box{X + 1, Y + 1, W, H};
      d.shadow[d.shadows++] = inside ? Box{X + 2, Y + 1, W - 2, sh} : Box{X + 2, Y + 1, W, H};
      d.text[d.texts++] = inside ? Box{X + 1, Y, W - 1, H} : Box{X + 1, Y, W, H};
      break;
    }
  }
  return d;
}

void Shift(Box& b, int32_t dx, int32_t dy) {
  b.x -= dx;
  b.y -= dy;
}

void Grow(Box& u, const Box& b) {
  if (b.w <= 0 || b.h <= 0) return;
  if (u.w <= 0 || u.h <= 0) {
    u = b;
    return;
  }
  int32_t x1 = std::max(u.x + u.w, b.x + b.w), y1 = std::max(u.y + u.h, b.y + b.h);
  u.x = std::min(u.x, b.x);
  u.y = std::min(u.y, b.y);
  u.w = x1 - u.x;
  u.h = y1 - u.y;
}

StampColour ColourOf(Engine& e, int32_t index) {
  StampColour c;
  c.index = static_cast<uint8_t>(index);
  ColourBytes(e, index & 0xFF, ColourForm::kIndex, c.bgr);
  return c;
}

// Stamps a decorated cell whose glyph lies at (0, 0) of the glyph bitmap;
// returns the rectangle it touched.
Box StampCell(Engine& e, int32_t win, const Decoration& d) {
  Box touched{0, 0, 0, 0};
  SubWin* w = Win(e, win);
  if (!w || !w->surface) return touched;
  int32_t f = TextVar(e, kVarTextFlags);
  if (f & 4) {
    Cls(e, 0, TextVar(e, kVarBackColour), ColourForm::kIndex, {win, {d.fill.x, d.fill.y, d.fill.w, d.fill.h}},
        Refresh::kNo);
    Grow(touched, d.fill);
  }
  TextState& t = e.text;
  StampColour shadow = ColourOf(e, TextVar(e, kVarShadowColour));
  StampColour ink = ColourOf(e, TextVar(e, kVarTextColour));
  for (int i = 0; i < d.shadows; ++i) {
    const Box& b = d.shadow[i];
    StampGlyph(*w->surface, t.glyph_bitmap, shadow, b.x, b.y, b.w, b.h, t.font.double_size, t.smooth_levels);
    Grow(touched, b);
  }
  for (int i = 0; i < d.texts; ++i) {
    const Box& b = d.text[i];
    StampGlyph(*w->surface, t.glyph_bitmap, ink, b.x, b.y, b.w, b.h, t.font.double_size, t.smooth_levels);
    Grow(touched, b);
  }
  return touched;
}

// Clears what a cell of w x h will read of the glyph bitmap, so that the
// spacing around a glyph never shows ink of an earlier one.
void ClearCellSource(Engine& e, int32_t w, int32_t h) {
  int32_t k = e.text.font.double_size ? 2 : 1;
  ClearGlyphRect(e.text.glyph_bitmap, 0, 0, (w + 2) * k, (h + 1) * k);
}

}  // namespace

int32_t DrawChar(Engine& e, int32_t win, const char* p, int32_t x, int32_t y, bool refresh) {
  int32_t len = CharBytes(p);
  if (len == 0) return 0;
  const bool vertical = e.text.vertical;
  int32_t sx = TextVar(e, kVarCharSpacing), sy = TextVar(e, kVarLineSpacing);
  Extent probe = CharExtent(e, p);
  ClearCellSource(e, probe.w + sx, probe.h + sy);
  Extent g = RenderGlyph(e, p, len, 0, false);
  int32_t W = g.w + sx, H = g.h + sy;
  int32_t X = vertical ? x - (sx >> 1) - g.w : x + (sx >> 1);
  int32_t Y = y + (sy >> 1);
  int32_t f = TextVar(e, kVarTextFlags), style = f & 3;
  bool inside = (f & 8) != 0;
  Decoration d = Decorate(style, inside, X, Y, W, H, false);
  if (vertical) {
    // The decoration grows away from the column's right edge.
    int32_t dx = style == 3 ? 2 : style ? 1 : 0;
    int32_t dy = inside && style >= 2 ? 1 : 0;
    Shift(d.fill, dx, dy);
    for (int i = 0; i < d.shadows; ++i) Shift(d.shadow[i], dx, dy);
    for (int i = 0; i < d.texts; ++i) Shift(d.text[i], dx, dy);
  }
  Box touched = StampCell(e, win, d);
  if (refresh) CommonRefresh(e, {win, {touched.x, touched.y, touched.w, touched.h}}, Refresh::kYes);
  return len;
}

void DrawOptionText(Engine& e, int32_t win, const char* text, int32_t x, int32_t y) {
  const bool vertical = e.text.vertical;
  int32_t sx = TextVar(e, kVarCharSpacing), sy = TextVar(e, kVarLineSpacing);
  int32_t f = TextVar(e, kVarTextFlags), style = f & 3;
  bool inside = (f & 8) != 0;
  int32_t extra = vertical ? sy : sx;
  if (!inside) extra += style == 3 ? 2 : style ? 1 : 0;
  int32_t bytes = static_cast<int32_t>(std::strlen(text));
  ClearGlyphBitmap(e.text.glyph_bitmap);
  Extent g = RenderGlyph(e, text, bytes, extra, vertical);
  int32_t X = x + (sx >> 1), Y = y + (sy >> 1);
  Decoration d = Decorate(style, inside, X, Y, g.w, g.h, true);
  Box touched = StampCell(e, win, d);
  CommonRefresh(e, {win, {touched.x, touched.y, touched.w, touched.h}}, Refresh::kYes);
}
