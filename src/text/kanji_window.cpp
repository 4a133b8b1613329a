/*
 * Renders CP932 text into the glyph bitmap and measures it for the layout. Both paths take their
 * glyphs from the cache with the face and size derived from the current font settings, so measured
 * cells agree with drawn ones. Double size works at twice the pixel size throughout, and extents
 * are halved only on the way out.
 */
#include "text/kanji_window.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/operands.h"

namespace {

// The full-width space: the cell a user glyph is drawn into.
constexpr uint16_t kPlaceholder = 0x8140;
constexpr int kStripCells = 188;

// Selectors 1 and 3 pick face 1. SetTextFont doubles the size for 2 and 3, so 3 does both.
int FaceOf(int32_t selector) { return selector == 1 || selector == 3 ? 1 : 0; }

// The pixel size glyphs are rendered at.
int32_t RenderSize(const TextFontState& f) {
  // Taken in 64 bits, as the most negative size has no 32-bit magnitude. A size of -24 under
  // double size becomes 48 before the cap.
  int64_t size = f.size == 0 ? 1 : std::llabs(int64_t{f.size});
  if (f.double_size) size *= 2;
  return static_cast<int32_t>(std::min<int64_t>(size, kMaxFontPixels));
}

uint16_t CodeAt(const char* p, int32_t len) {
  // The lead byte goes into the high half: 0x82 0xA0 becomes 0x82A0.
  uint8_t a = static_cast<uint8_t>(p[0]);
  return len == 2 ? static_cast<uint16_t>(a << 8 | static_cast<uint8_t>(p[1])) : a;
}

const Glyph& GlyphOf(Engine& e, uint16_t code) {
  TextState& t = e.text;
  return CachedGlyph(t.glyph_cache, FaceOf(t.font.selector), RenderSize(t.font), code);
}

bool IsUserGlyph(const char* p, int32_t len) {
  uint8_t a = static_cast<uint8_t>(p[0]);
  return len == 2 && (a == 0xEB || a == 0xEC);
}

// The strip cell of a user-glyph code; the cells outside the strip draw
// nothing.
int32_t StripCell(uint16_t code) {
  int32_t cell;
  if (code >= 0xEB9F && code <= 0xEBFC)
    cell = code - 0xEB9F;
  else if (code >= 0xEC40 && code <= 0xEC7E)
    cell = code - 0xEAE3;
  else
    cell = code - 0xEBE5;
  // 0xEBFC gives cell 93. For -1 RenderGlyph leaves the placeholder as it is.
  return cell >= 0 && cell < kStripCells ? cell : -1;
}

int32_t Half(int32_t v, bool double_size) { return double_size ? v / 2 : v; }

}  // namespace

int32_t TextVar(const Engine& e, int32_t n) {
  const auto& tab = e.script.vars.table;
  return n >= 0 && static_cast<size_t>(n) < tab.size() ? tab[static_cast<size_t>(n)] : 0;
}

bool OpenTextFont(Engine& e, std::string* error) {
  GlyphCache& c = e.text.glyph_cache;
  // Cached glyphs came from the previous faces and would otherwise still be returned. If opening
  // fails the renderer is null, and later lookups give blank cells.
  ClearGlyphCache(c);
  c.renderer = CreateFreeTypeRenderer(e.text.font_config, error);
  return c.renderer != nullptr;
}

bool CreateKanjiWindow(Engine& e, int32_t width, int32_t height) {
  return CreateGlyphBitmap(e.text.glyph_bitmap, width, height);
}

void SetTextFont(Engine& e, int32_t size, int32_t selector) {
  TextFontState& f = e.text.font;
  f.size = size;
  f.selector = selector;
  f.double_size = selector == 2 || selector == 3;
  // The glyph cache can stay, since its keys hold the face and the size.
  ClearGlyphBitmap(e.text.glyph_bitmap);
}

int32_t CharBytes(const char* p) {
  if (!p[0]) return 0;
  // A lead byte right before the NUL counts as one byte, so stepping by this length does not pass
  // the end of the text.
  return IsCp932Lead(p[0]) && p[1] ? 2 : 1;
}

Extent RenderGlyph(Engine& e, const char* text, int32_t bytes, int32_t extra, bool vertical) {
  TextState& t = e.text;
  GlyphBitmap& b = t.glyph_bitmap;
  const bool dbl = t.font.double_size;
  // Spacing is given in surface pixels, while the bitmap is drawn at twice that scale.
  if (dbl) extra *= 2;
  const bool user = e.text.glyphs.flag;
  int32_t x = 0, y = 0, line_w = 0, widest = 0;
  int32_t run_h = 0;  // user-glyph runs: the height of the run being drawn
  for (int32_t i = 0; i < bytes;) {
    int32_t len = CharBytes(text + i);
    if (len == 0) break;
    // A byte limit that falls inside a pair leaves the lead byte to be drawn as a code of its own.
    if (i + len > bytes) len = bytes - i;
    uint16_t code = CodeAt(text + i, len);
    if (user && IsUserGlyph(text + i, len)) {
      if (vertical && x > 0) {  // the run before it ends: go below it
        y += run_h;
        x = 0;
      }
      const Glyph& g = GlyphOf(e, kPlaceholder);
      PutGlyph(b, g, x, y);
      int32_t cell = StripCell(code);
      // The strip cell is centred as 16 x 16: a 24 x 24 placeholder puts it 4 pixels in. A smaller
      // placeholder gets no strip cell.
      if (cell >= 0 && g.advance >= 16 && g.height >= 16) {
        const UserGlyphs& strip = e.text.glyphs;
        PutStripCell(b, &strip.strip[0][0], sizeof strip.strip[0], cell, x + (g.advance - 16) / 2,
                     y + (g.height - 16) / 2);
      }
      line_w += g.advance + extra;
      if (vertical)
        y += g.height + extra;
      else
        x += g.advance + extra;
      run_h = 0;
    } else if (user || !vertical) {
      // One line, or a run of a vertical text drawn as a line.
      const Glyph& g = GlyphOf(e, code);
      PutGlyph(b, g, x, y);
      x += g.advance + extra;
      line_w += g.advance + extra;
      run_h = std::max(run_h, g.height);
    } else {
      const Glyph& g = GlyphOf(e, code);
      PutGlyph(b, g, 0, y);
      y += g.height + extra;
      widest = std::max(widest, g.advance);
    }
    i += len;
  }
  Extent r;
  if (user || !vertical) {
    r.w = line_w;
    r.h = RenderSize(t.font);
  } else {
    r.w = widest;
    r.h = y;
  }
  r.w = Half(r.w, dbl);
  r.h = Half(r.h, dbl);
  return r;
}

Extent CharExtent(Engine& e, const char* p) {
  int32_t len = CharBytes(p);
  if (len == 0) return {};
  const Glyph& g = GlyphOf(e, CodeAt(p, len));
  bool dbl = e.text.font.double_size;
  return {Half(g.advance, dbl), Half(g.height, dbl)};
}

CharCell MeasureChar(Engine& e, const char* p) {
  // At the NUL the spacing is still added to an empty extent, so callers must test len and not the
  // size.
  CharCell c;
  c.len = CharBytes(p);
  Extent x = CharExtent(e, p);
  c.w = x.w + TextVar(e, kVarCharSpacing);
  c.h = x.h + TextVar(e, kVarLineSpacing);
  int32_t f = TextVar(e, kVarTextFlags);
  if (!(f & 8)) {
    int32_t s = f & 3;
    // Style 1 adds one pixel of width, 2 one each way, and 3 two of width and one of height. Flag
    // 8 turns this growth off.
    c.w += s == 3 ? 2 : s ? 1 : 0;
    c.h += s >= 2 ? 1 : 0;
  }
  return c;
}

Extent MeasureString(Engine& e, const char* s) {
  int32_t n = 0, sum_h = 0, widest = 0;
  for (const char* p = s; *p; p += CharBytes(p)) {
    Extent x = CharExtent(e, p);
    sum_h += x.h;
    widest = std::max(widest, x.w);
    ++n;
  }
  int32_t f = TextVar(e, kVarTextFlags), style = f & 3;
  bool grow = !(f & 8);
  Extent r;
  if (!e.text.vertical) {
    // The line's extent is one measurement of all bytes: the sum of the
    // advances at the render size, halved once.
    int32_t render_w = 0;
    for (const char* p = s; *p; p += CharBytes(p)) render_w += GlyphOf(e, CodeAt(p, CharBytes(p))).advance;
    // Halving the sum keeps odd advances whole: two of 15 give 15, where halving each would give
    // 14.
    r.w = Half(render_w, e.text.font.double_size) + n * TextVar(e, kVarCharSpacing);
    r.h = Half(RenderSize(e.text.font), e.text.font.double_size) + TextVar(e, kVarLineSpacing);
    if (grow) {
      r.w += style == 3 ? 2 * n : style ? n : 0;
      r.h += style >= 2 ? 1 : 0;
    }
  } else {
    r.w = widest + TextVar(e, kVarCharSpacing);
    r.h = sum_h + n * TextVar(e, kVarLineSpacing);
    if (grow) {
      // In a column the height grows by one per character for any style, and the width once for
      // the whole column.
      r.h += style ? n : 0;
      r.w += style == 3 ? 2 : style == 2 ? 1 : 0;
    }
  }
  return r;
}
