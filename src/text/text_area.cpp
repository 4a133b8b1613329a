/*
 * Keeps the text area and cursor in a window's record, clears the area to its background, and
 * builds the user-glyph strip and the selection's work surfaces. In horizontal writing area_x is
 * the left edge, in vertical writing the right edge, where the first column starts. The vertical
 * flag must therefore be the same when an area is set and when it is moved or cleared. A window
 * that is not found leaves everything as it was.
 */
#include "text/text_area.h"

#include <cstring>

#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "runtime/engine.h"

namespace {

// Script values wrap like the 32-bit arithmetic of the scripts.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

void ResetTextDrawing(Engine& e) { e.text.vertical = false; }

void SetTextArea(Engine& e, int64_t n, int32_t x, int32_t y, int32_t w, int32_t h) {
  SubWin* r = Win(e, n);
  if (!r) return;
  if (e.text.vertical) {
    // With x 100 and w 200, area_x and the cursor become 300, and lines start at the top, y.
    r->area_x = r->cursor_x = Wrap(int64_t{x} + w);
    r->line_start = y;
  } else {
    r->area_x = r->cursor_x = r->line_start = x;
  }
  r->area_width = w;
  r->area_y = r->cursor_y = y;
  r->area_height = h;
}

void TextHome(Engine& e, int64_t n) {
  SubWin* r = Win(e, n);
  if (!r) return;
  r->cursor_x = r->area_x;
  r->cursor_y = r->area_y;
  r->line_start = e.text.vertical ? r->area_y : r->area_x;
}

void MoveTextArea(Engine& e, int64_t n, int32_t x, int32_t y) {
  SubWin* r = Win(e, n);
  if (!r) return;
  // The cursor keeps its offset within the area: cursor 50 in an area at 40 moved to 100 becomes
  // 110. This must run before area_y is overwritten below.
  r->cursor_y = Wrap(int64_t{r->cursor_y} + y - r->area_y);
  if (e.text.vertical) {
    int32_t right = Wrap(int64_t{x} + r->area_width);
    r->cursor_x = Wrap(int64_t{r->cursor_x} + right - r->area_x);
    r->area_x = right;
    r->line_start = y;
  } else {
    r->cursor_x = Wrap(int64_t{r->cursor_x} + x - r->area_x);
    r->area_x = r->line_start = x;
  }
  r->area_y = y;
}

void ClearTextArea(Engine& e, int64_t n) {
  SubWin* r = Win(e, n);
  if (!r) return;
  int win = static_cast<int>(n);
  // Turns the right edge of vertical writing back into the left one that the fill and the copy
  // need.
  int32_t x = e.text.vertical ? Wrap(int64_t{r->area_x} - r->area_width) : r->area_x;
  if (r->back_mode == 0) {
    Cls(e, 0, r->back_color, ColourForm::kIndex, {win, {x, r->area_y, r->area_width, r->area_height}}, Refresh::kYes);
  } else if (r->back_mode == 1) {
    const WinRect back{r->back_window, {r->back_x, r->back_y, r->area_width, r->area_height}};
    CopyRect(e, 0, r->back_key, ColourForm::kIndex, back, {win, x, r->area_y}, Refresh::kYes);
  }
}

void MakeUserGlyphs(Engine& e, int64_t n) {
  Surface* s = WinSurface(e, n);
  if (!s) return;
  UserGlyphs& g = e.text.glyphs;
  // Ink is only ORed in below, so bits of an earlier strip would remain without this.
  std::memset(g.strip, 0, sizeof g.strip);
  g.present = true;
  int bpp = s->depth == 24 ? 3 : 1;
  int64_t cx = 0, cy = 0;
  for (int k = 0; k < 188; ++k) {
    for (int row = 0; row < 16; ++row) {
      int64_t y = cy + row;
      if (y >= s->height) break;
      const uint8_t* line = s->pixels.get() + y * s->stride;
      for (int col = 0; col < 16; ++col) {
        int64_t x = cx + col;
        if (x >= s->width) break;
        const uint8_t* p = line + x * bpp;
        bool ink = bpp == 1 ? p[0] != 0 : (p[0] | p[1] | p[2]) != 0;
        // The leftmost pixel is the top bit: cell 1, column 3 sets 0x10 in byte 2 of its row.
        if (ink) g.strip[row][(16 * k + col) / 8] |= static_cast<uint8_t>(0x80 >> (col & 7));
      }
    }
    // A last cell cut off by the right edge is still read: a width of 40 gives cells at 0, 16 and
    // 32. Pixels beyond the surface stay blank.
    if (cx + 16 < s->width) {
      cx += 16;
    } else {
      cx = 0;
      cy += 16;
    }
  }
  g.flag = true;
}

int CreateSelectSurfaces(Engine& e, int32_t depth) {
  GraphicsState& g = e.graphics;
  g.select_depth = depth;
  int ok = 1;
  for (int n = kSelectWindowFirst; n < kSelectWindowFirst + 3; ++n) {
    if (WindowInUse(e, n)) DestroySubWin(e, n);
    SubWin& w = g.windows[n];
    w.type = 0;
    w.width = g.select_width;
    w.height = g.select_height;
    // A failure is remembered but does not end the loop, so the remaining windows are still set
    // up.
    if (!SetupWindow(e, n, 0, 0, 0) || !CreateDIB(e, n, g.palette.current, depth)) ok = 0;
  }
  return ok;
}
