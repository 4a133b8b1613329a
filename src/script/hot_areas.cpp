/*
 * Tracks the pointer over a table of clickable rectangles, swaps their images and sends a command
 * when one is clicked. Script commands fill and empty the table, and the mouse handlers reach the
 * tests through HotAreaInput. The tests share `current` and `state`: `current` counts only while
 * `state` is not 0, and a highlight that moves to another area first puts the old one's normal
 * image back. While `active` is 0 each test returns at once.
 */
#include "script/hot_areas.h"

#include "graphics/blit.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/general_util.h"

namespace {

// Images by their first field.
constexpr int kNormal = kHotNormalWin, kHover = kHotHoverWin, kPressed = kHotPressedWin;

HotAreaState& Hot(Engine& e) { return e.script.general.hot; }

// The first area in table order that contains the point, or -1.
int FindArea(Engine& e, int32_t n, int32_t px, int32_t py) {
  for (int i = 0; i < kHotAreaCount; ++i) {
    const int32_t* a = Hot(e).area[i];
    if (!a[kHotInUse] || a[kHotWindow] != n) continue;
    int64_t x = a[kHotX], y = a[kHotY];
    // The right and bottom edges lie outside: x 10 with width 5 takes 10 to 14. The 64-bit x and y
    // keep the sums from overflowing on extreme script values.
    if (px >= x && px < x + a[kHotWidth] && py >= y && py < y + a[kHotHeight]) return i;
  }
  return -1;
}

// A plain copy of the image's w x h rectangle onto the area, to the screen.
// The copy clips against both surfaces and ignores windows without one.
void ShowImage(Engine& e, int i, int image) {
  const int32_t* a = Hot(e).area[i];
  // The three fields from `image` on give the source window, x and y; the size is the area's own
  // for whichever image is shown.
  const WinRect from{a[image], {a[image + 1], a[image + 2], a[kHotWidth], a[kHotHeight]}};
  CopyRect(e, 0, -1, ColourForm::kIndex, from, {a[kHotWindow], a[kHotX], a[kHotY]}, Refresh::kYes);
}

// Only redraws: the caller sets `state` afterwards, or the area would still count as highlighted.
void Restore(Engine& e) {
  HotAreaState& h = Hot(e);
  if (h.state != 0 && h.current >= 0 && h.current < kHotAreaCount) ShowImage(e, h.current, kNormal);
}

void AnyInUse(HotAreaState& h) {
  h.active = 0;
  for (const auto& a : h.area)
    if (a[kHotInUse]) h.active = 1;
}

Flow CmdSetHotArea(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  int32_t v[kHotFieldCount - 1];
  for (int32_t& x : v) x = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (i < 0 || i >= kHotAreaCount) return Flow::kNext;
  HotAreaState& h = Hot(e);
  h.area[i][kHotInUse] = 1;
  // The script does not give field 0, the in-use flag, so v[0] lands in field 1, kHotCommand.
  for (int f = 1; f < kHotFieldCount; ++f) h.area[i][f] = v[f - 1];
  h.active = 1;
  return Flow::kNext;
}

Flow CmdRemoveHotArea(Engine& e) {
  StepHeader(e);
  int32_t i = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (i < 0 || i >= kHotAreaCount) return Flow::kNext;
  HotAreaState& h = Hot(e);
  h.area[i][kHotInUse] = 0;
  AnyInUse(h);
  return Flow::kNext;
}

Flow CmdClearHotAreas(Engine& e) {
  StepHeader(e);
  HotAreaState& h = Hot(e);
  for (auto& a : h.area) a[kHotInUse] = 0;
  h.active = 0;
  return Flow::kNext;
}

}  // namespace

void ResetHotAreas(Engine& e) {
  HotAreaState& h = Hot(e);
  for (auto& a : h.area) a[kHotInUse] = 0;
  h.active = 0;
  h.current = 0;
  h.state = 0;
}

bool HotAreaHover(Engine& e, int32_t n, int32_t x, int32_t y) {
  HotAreaState& h = Hot(e);
  if (!h.active) return false;
  int i = FindArea(e, n, x, y);
  if (i < 0) {
    Restore(e);
    h.state = 0;
    return false;
  }
  // A pressed area passes here too, so moving inside it keeps the pressed image instead of drawing
  // the hover one.
  if (i == h.current && h.state != 0) return true;
  Restore(e);
  ShowImage(e, i, kHover);
  h.current = i;
  h.state = 1;
  return true;
}

bool HotAreaPress(Engine& e, int32_t n, int32_t x, int32_t y) {
  HotAreaState& h = Hot(e);
  if (!h.active) return false;
  int i = FindArea(e, n, x, y);
  if (i < 0) return false;
  // The input still counts as taken, so the caller does not hand it on to a selection.
  if (h.area[i][kHotPressedX] == kHotNoPress) return true;
  if (i == h.current && h.state == 2) return true;
  if (h.state != 0 && h.current != i) Restore(e);
  ShowImage(e, i, kPressed);
  h.current = i;
  h.state = 2;
  return true;
}

bool HotAreaClick(Engine& e, int32_t n, int32_t x, int32_t y) {
  HotAreaState& h = Hot(e);
  if (!h.active) return false;
  int i = FindArea(e, n, x, y);
  if (i < 0) return false;
  if (h.area[i][kHotPressedX] == kHotNoPress) return true;
  Restore(e);
  ShowImage(e, i, kNormal);
  // Needed before the hover test below, which draws nothing for the current area while `state` is
  // not 0.
  h.state = 0;
  // Sent, not posted: the menu event is entered before the hover test.
  if (e.hooks.send_command) e.hooks.send_command(e, static_cast<uint16_t>(h.area[i][kHotCommand] & 0xFFFF));
  HotAreaHover(e, n, x, y);
  return true;
}

bool HotAreaInput(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y) {
  switch (what) {
    case 0:
      return HotAreaHover(e, n, x, y);
    case 1:
      return HotAreaPress(e, n, x, y);
    case 2:
      return HotAreaClick(e, n, x, y);
    default:
      return false;
  }
}

namespace {

constexpr CommandBinding kBindings[] = {
    {"set_hot_area", CmdSetHotArea},
    {"remove_hot_area", CmdRemoveHotArea},
    {"clear_hot_areas", CmdClearHotAreas},
};

}  // namespace

std::span<const CommandBinding> HotAreaCommandBindings() { return kBindings; }
