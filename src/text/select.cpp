/*
 * Builds the options of a selection, draws them and finds the one under the pointer. AddSelectText
 * fills the table first; Select then renders the text options into three work surfaces, one a
 * state, and notes in each option where its images lie. From then on DrawSelectOption only copies
 * the wanted image to the selection window, and MarkOption uses it to move the highlight. Options
 * whose x is kSelectIconX have no rectangle of their own here and go through the icon callbacks
 * instead.
 */
#include "text/select.h"

#include <algorithm>
#include <cstring>

#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "script/expand.h"
#include "text/draw_char.h"
#include "text/kanji_window.h"

namespace {

constexpr int32_t kSelectVarFirst = 1005;  // four a state: colour, shadow, background, flags
// The variables that Select and PrepareState overwrite while drawing. A further one changed there
// must be added here, or the script would see the change.
constexpr int kSavedVars[] = {kVarTextColour, kVarShadowColour, kVarBackColour, kVarTextFlags, kVarTextSpeed};

int32_t& VarAt(Engine& e, int32_t n) { return e.script.vars.table[static_cast<size_t>(n)]; }

// The option's text expanded for drawing and measuring.
const char* Expanded(Engine& e, const SelectOption& o) {
  // The result lives in the shared work buffer, so it must be used before the next expansion
  // overwrites it.
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, kWorkBufferSize, o.source.c_str(), kExpandFileName);
  return buf;
}

// A work surface of at least w x h (re-made at exactly that size).
bool FitWorkSurface(Engine& e, int32_t n, int32_t w, int32_t h) {
  Surface* s = WinSurface(e, n);
  // A larger surface is kept: one of 300 x 200 serves 200 x 100, but a request for 200 x 300 makes
  // it anew.
  if (s && s->width >= w && s->height >= h) return true;
  if (WindowInUse(e, n)) DestroySubWin(e, n);
  SubWin& r = e.graphics.windows[n];
  r.type = 0;
  r.width = w;
  r.height = h;
  return SetupWindow(e, n, 0, 0, 0) && CreateDIB(e, n, e.graphics.palette.current, e.graphics.select_depth);
}

// Renders all text options for state s (0 normal, 1 highlighted, 2 pressed) into that state's work
// surface. The state's settings start at 1005 + 4 * s, so the highlighted ones are 1009 to 1012.
// Picture and icon options are passed over.
void PrepareState(Engine& e, int s, int32_t mode, int32_t dst, int32_t x, int32_t y, int32_t w, int32_t h, bool* ok) {
  SelectState& sel = e.text.select;
  const int32_t n = kSelectWindowFirst + s;
  const int32_t first = kSelectVarFirst + 4 * s;
  const int32_t state_flags = VarAt(e, first + 3);
  if (w != 0 && h != 0) {
    if (!FitWorkSurface(e, n, w, h)) {
      *ok = false;
      return;
    }
    // Bit 2 asks for a plain background; otherwise the picture behind the selection is copied in,
    // so that the text appears to lie on it. The bit matters only here and is masked out of the
    // text flags below.
    if (state_flags & 4)
      Cls(e, 0, VarAt(e, first + 2), ColourForm::kIndex, {n, {0, 0, w, h}}, Refresh::kNo);
    else
      CopyRect(e, 0, -1, ColourForm::kIndex, {dst, {x, y, w, h}}, {n, 0, 0}, Refresh::kNo);
  }
  if (SubWin* r = Win(e, n)) {
    r->area_x = r->area_y = 0;
    r->area_width = w;
    r->area_height = h;
    r->cursor_x = r->cursor_y = 0;
    r->tab_pitch = r->line_start = r->wrap_margin = 0;
    r->indent_char = 0;
  }
  // Must come before the measuring and drawing below, which are meant to happen under this state's
  // settings.
  VarAt(e, kVarTextColour) = VarAt(e, first);
  VarAt(e, kVarShadowColour) = VarAt(e, first + 1);
  VarAt(e, kVarBackColour) = VarAt(e, first + 2);
  VarAt(e, kVarTextFlags) = state_flags & ~4;

  const bool vertical = e.text.vertical;
  // Positions: the sums of the sizes of the text options before (after,
  // in vertical writing) each one.
  Extent sizes[kSelectOptions];
  int32_t widest = 0, highest = 0, total_w = 0;
  for (int32_t i = 0; i < sel.count; ++i) {
    if (sel.options[i].kind != kSelectText) continue;
    sizes[i] = MeasureString(e, Expanded(e, sel.options[i]));
    widest = std::max(widest, sizes[i].w);
    highest = std::max(highest, sizes[i].h);
    total_w += sizes[i].w;
  }
  int32_t pos = 0;
  for (int32_t i = 0; i < sel.count; ++i) {
    SelectOption& o = sel.options[i];
    if (o.kind != kSelectText) continue;
    if (!vertical) {
      o.x = 0;
      o.y = pos;
      o.height = sizes[i].h;
      // Mode 0 makes each option as wide as the whole selection, mode 1 as wide as the widest
      // highlighted text, and other modes as wide as its own normal text. Vertical writing does
      // the same with heights.
      if (s == 0) o.width = mode == 0 ? w : sizes[i].w;
      if (s == 1 && mode == 1) o.width = widest;
      pos += sizes[i].h;
    } else {
      pos += sizes[i].w;
      // Options run from right to left: widths 20 and 30 total 50, so the first lands at x 30 and
      // the second at x 0.
      o.x = total_w - pos;
      o.y = 0;
      o.width = sizes[i].w;
      if (s == 0) o.height = mode == 0 ? h : sizes[i].h;
      if (s == 1 && mode == 1) o.height = highest;
    }
    // Writes window, x and y through one pointer, so these three fields must stay adjacent and in
    // this order for each state. DrawSelectOption reads them the same way.
    int32_t* image = s == 0 ? &o.normal_window : s == 1 ? &o.high_window : &o.press_window;
    image[0] = n;
    image[1] = o.x;
    image[2] = o.y;
    DrawOptionText(e, n, Expanded(e, o), o.x, o.y);
  }
}

}  // namespace

void PointerIn(Engine& e, int32_t win, int32_t* x, int32_t* y) {
  int px = 0, py = 0;
  e.host.events->PointerPos(&px, &py);
  // The layer offset is taken off before the zoom is undone; WarpToCurrent does the reverse in the
  // reverse order. At 200 percent, an offset of 300 becomes 150.
  if (win != kMainWindow) {
    if (SubWin* r = Win(e, win)) {
      px -= r->layer.x;
      py -= r->layer.y;
    }
  }
  const GraphicsState& g = e.graphics;
  *x = g.zoom_x.percent > 0 ? static_cast<int32_t>(int64_t{px} * 100 / g.zoom_x.percent) : px;
  *y = g.zoom_y.percent > 0 ? static_cast<int32_t>(int64_t{py} * 100 / g.zoom_y.percent) : py;
}

namespace {

// Puts the pointer on the current option; the host moves it only inside the
// game's picture and while the game has the focus.
void WarpToCurrent(Engine& e) {
  SelectState& sel = e.text.select;
  if (sel.current < 0 || sel.current >= sel.count) return;
  const SelectOption& o = sel.options[sel.current];
  int64_t tx, ty;
  // -1 means that no target was set. A set target is used as it stands, without adding the
  // selection's origin.
  if (o.warp_x != -1) {
    tx = o.warp_x;
    ty = o.warp_y;
  } else {
    int64_t left = o.x, top = o.y, width = o.width, height = o.height, ox = sel.origin_x, oy = sel.origin_y;
    if (o.x == kSelectIconX) {
      // Its first rectangle, already in window coordinates.
      int32_t r[4];
      if (!sel.icons.first_rect || !sel.icons.first_rect(e, sel.current, r)) return;
      left = r[0];
      top = r[1];
      width = r[2];
      height = r[3];
      ox = oy = 0;
    }
    // Aims inside the option towards its lower right: a width of 100 gives 75 and one of 200 gives
    // 170, while a height of 40 gives 20 and one of 100 gives 70.
    tx = left + (width <= 120 ? width * 3 / 4 : width - 30) + ox;
    ty = top + (height <= 60 ? height / 2 : height - 30) + oy;
  }
  const GraphicsState& g = e.graphics;
  tx = tx * g.zoom_x.percent / 100;
  ty = ty * g.zoom_y.percent / 100;
  if (sel.window != kMainWindow) {
    if (SubWin* r = Win(e, sel.window)) {
      tx += r->layer.x;
      ty += r->layer.y;
    }
  }
  if (tx < INT32_MIN || tx > INT32_MAX || ty < INT32_MIN || ty > INT32_MAX) return;
  e.host.events->SetPointerPos(static_cast<int>(tx), static_cast<int>(ty));
}

}  // namespace

bool AddSelectText(Engine& e, int32_t value, const char* text) {
  SelectState& sel = e.text.select;
  if (sel.count >= kSelectOptions) return false;
  int32_t n = sel.count++;
  SelectOption& o = sel.options[n];
  // Clearing the table resets only the count, so an earlier option's fields and pointer target are
  // wiped here.
  o = SelectOption{};
  o.value = value;
  o.text = n;
  o.source = text ? text : "";
  o.kind = kSelectText;
  if (!e.text.vertical) {
    // Keeps the options linked in a ring as each is added. With three, up from 0 leads to 2 and
    // down from 2 to 0; a lone option links to itself. Vertical writing uses left for next and
    // right for previous.
    o.link_up = n - 1;
    if (n > 0) sel.options[n - 1].link_down = n;
    o.link_down = 0;
    sel.options[0].link_up = n;
    o.link_left = o.link_right = n;
  } else {
    o.link_right = n - 1;
    if (n > 0) sel.options[n - 1].link_left = n;
    o.link_left = 0;
    sel.options[0].link_right = n;
    o.link_up = o.link_down = n;
  }
  return true;
}

const SelectOption* SelectOptionAt(const Engine& e, int32_t i) {
  return i >= 0 && i < kSelectOptions ? &e.text.select.options[i] : nullptr;
}

// Checks against the table size, not the count. Adding a text or picture option resets its record,
// so the target has to be set afterwards.
bool SetSelectWarpTarget(Engine& e, int32_t i, int32_t x, int32_t y) {
  if (i < 0 || i >= kSelectOptions) return false;
  SelectOption& o = e.text.select.options[i];
  o.warp_x = x;
  o.warp_y = y;
  return true;
}

const char* SelectOptionText(Engine& e, int32_t i, bool expand) {
  const SelectOption* o = SelectOptionAt(e, i);
  if (!o) return nullptr;
  return expand ? Expanded(e, *o) : o->source.c_str();
}

void SetSelectKeyEntry(Engine& e, int32_t vk, bool enabled, int32_t value) {
  if (vk < 0 || vk >= kSelectKeys) return;
  e.text.select.keys[vk] = {enabled, enabled ? value : 0};
}

void ClearSelectKeys(Engine& e) {
  for (SelectKeyEntry& k : e.text.select.keys) k = {};
}

bool SelectHit(Engine& e, int32_t i, int32_t px, int32_t py) {
  SelectState& sel = e.text.select;
  if (i < 0 || i >= sel.count) return false;
  const SelectOption& o = sel.options[i];
  if (o.x == kSelectIconX) return sel.icons.hit && sel.icons.hit(e, i, px, py);
  int64_t x0 = int64_t{sel.origin_x} + o.x, y0 = int64_t{sel.origin_y} + o.y;
  // The right and bottom edges are outside: x 10 with width 100 covers 10 to 109, so touching
  // options do not both match.
  return px >= x0 && px < x0 + o.width && py >= y0 && py < y0 + o.height;
}

void DrawSelectOption(Engine& e, int32_t i, SelectImage image) {
  SelectState& sel = e.text.select;
  if (i < 0 || i >= sel.count) return;
  const SelectOption& o = sel.options[i];
  if (o.x == kSelectIconX) {
    if (sel.icons.draw) sel.icons.draw(e, i, image);
    return;
  }
  if (o.normal_x == kSelectNoImage) return;
  const int32_t* src = image == kImageNormal        ? &o.normal_window
                       : image == kImageHighlighted ? &o.high_window
                                                    : &o.press_window;
  WinPoint to{sel.window, static_cast<int32_t>(int64_t{sel.origin_x} + o.x),
              static_cast<int32_t>(int64_t{sel.origin_y} + o.y)};
  CopyRect(e, 0, -1, ColourForm::kIndex, {src[0], {src[1], src[2], o.width, o.height}}, to, Refresh::kYes);
}

void MarkOption(Engine& e, int32_t i) {
  SelectState& sel = e.text.select;
  if (i < 0 || i >= sel.count || i == sel.current) return;
  // State 0 means nothing has been drawn yet, so there is no old highlight to take back.
  if (sel.state != 0) DrawSelectOption(e, sel.current, kImageNormal);
  sel.current = i;
  DrawSelectOption(e, i, kImageHighlighted);
  sel.state = 2;
}

bool Select(Engine& e, int32_t result_var, int32_t flags, int32_t win, int32_t x, int32_t y, int32_t w, int32_t h) {
  SelectState& sel = e.text.select;
  const int32_t mode = (flags >> 4) & 15;
  sel.window = win;
  // Without bit 0 only the window is noted and the options stay as they were.
  if (!(flags & 1)) return true;
  int32_t saved[std::size(kSavedVars)];
  for (size_t i = 0; i < std::size(kSavedVars); ++i) saved[i] = VarAt(e, kSavedVars[i]);
  VarAt(e, kVarTextSpeed) = 0;
  bool ok = true;
  // All three states are prepared before any option is drawn, because a state may copy its
  // background from the window and would otherwise pick up option text.
  for (int s = 0; s < 3 && ok; ++s) PrepareState(e, s, mode, win, x, y, w, h, &ok);
  if (ok) {
    sel.result_var = result_var;
    sel.current = 0;
    const auto& tab = e.script.vars.table;
    if (result_var >= 0 && static_cast<size_t>(result_var) < tab.size()) {
      // Starts on the option whose value the result variable already holds; the last one wins
      // among equal values, and option 0 is used when none matches.
      for (int32_t i = 0; i < sel.count; ++i)
        if (sel.options[i].value == tab[static_cast<size_t>(result_var)]) sel.current = i;
    }
    sel.state = 1;
    sel.origin_x = x;
    sel.origin_y = y;
    int32_t px = 0, py = 0;
    PointerIn(e, win, &px, &py);
    int32_t under = -1;
    for (int32_t i = 0; i < sel.count; ++i)
      if (SelectHit(e, i, px, py)) under = i;
    // With warp 0 the highlight goes to the option under the pointer; otherwise the pointer goes
    // to the current option, unless it is there already.
    if (sel.warp == 0) {
      if (under >= 0) sel.current = under;
    } else if (under != sel.current) {
      WarpToCurrent(e);
    }
    for (int32_t i = 0; i < sel.count; ++i) DrawSelectOption(e, i, i == sel.current ? kImageHighlighted : kImageNormal);
  }
  // Runs after a failure too, so the script gets its text settings back either way.
  for (size_t i = 0; i < std::size(kSavedVars); ++i) VarAt(e, kSavedVars[i]) = saved[i];
  return ok;
}
