// Run mode 7: the player's keys, buttons and pointer moves on a selection.
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/vk.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "text/select.h"

namespace {

SelectState& Sel(Engine& e) { return e.text.select; }

// The range test comes first, so a code outside the table counts as not enabled and is never used
// as an index.
bool Enabled(const Engine& e, int32_t code) {
  return code >= 0 && code < kSelectKeys && e.text.select.keys[code].enabled;
}

// Ends the selection: the value into the result variable, the mode popped.
void EndWith(Engine& e, int32_t value) {
  auto& tab = e.script.vars.table;
  // A result variable outside the table drops the value, but the mode is popped all the same.
  int32_t r = Sel(e).result_var;
  if (r >= 0 && static_cast<size_t>(r) < tab.size()) tab[static_cast<size_t>(r)] = value;
  // An underflow has stopped the program already.
  static_cast<void>(PopMode(e));
}

// True means the selection has ended and the mode is popped, so callers go on to their fallback
// only on false.
bool EndWithKey(Engine& e, int32_t code) {
  if (!Enabled(e, code)) return false;
  EndWith(e, e.text.select.keys[code].value);
  return true;
}

// Refuses -1 as well, so the result of FirstUnder can be passed in unchecked.
bool Choosable(Engine& e, int32_t i) {
  const SelectState& s = Sel(e);
  return i >= 0 && i < s.count && s.options[i].press_x != kSelectNoChoose;
}

// Where options overlap, the lowest index wins. `skip` leaves one option out of the search; -1
// leaves out none.
int32_t FirstUnder(Engine& e, int32_t x, int32_t y, int32_t skip) {
  for (int32_t i = 0; i < Sel(e).count; ++i)
    if (i != skip && SelectHit(e, i, x, y)) return i;
  return -1;
}

void Press(Engine& e, int32_t i) {
  SelectState& s = Sel(e);
  // In state 0 no option counts as lit, so there is no earlier one to redraw as normal.
  if (s.state != 0 && s.current != i) DrawSelectOption(e, s.current, kImageNormal);
  s.current = i;
  DrawSelectOption(e, i, kImagePressed);
  s.state = 2;
}

// Tab and Shift+Tab: the next tab order up (or down), wrapping.
void TabMove(Engine& e, bool back) {
  SelectState& s = Sel(e);
  if (s.count <= 0) return;
  // In state 0 the start value lies just beside order 0: forward from -1 and back from 1 both
  // reach an option of order 0 first.
  int32_t cur =
      s.state == 0 ? (back ? 1 : -1) : (s.current >= 0 && s.current < s.count ? s.options[s.current].tab_order : -1);
  int32_t best = -1, wrap = -1;
  for (int32_t i = 0; i < s.count; ++i) {
    int32_t t = s.options[i].tab_order;
    if (!back) {
      // `best` is the nearest order beyond the current one and `wrap` the lowest of all. With
      // orders 0, 1, 2 and the current one at 2, `best` stays -1 and order 0 is taken. Options
      // sharing the current order are passed over.
      if (t > cur && (best < 0 || t < s.options[best].tab_order)) best = i;
      if (wrap < 0 || t < s.options[wrap].tab_order) wrap = i;
    } else {
      if (t < cur && (best < 0 || t > s.options[best].tab_order)) best = i;
      if (wrap < 0 || t > s.options[wrap].tab_order) wrap = i;
    }
  }
  MarkOption(e, best >= 0 ? best : wrap);
}

void MoveByLink(Engine& e, int32_t vk) {
  SelectState& s = Sel(e);
  if (s.current < 0 || s.current >= s.count) return;
  const SelectOption& o = s.options[s.current];
  // Any key but up, down and left follows link_right, so callers must pass only arrow codes.
  int32_t to = vk == kVkUp ? o.link_up : vk == kVkDown ? o.link_down : vk == kVkLeft ? o.link_left : o.link_right;
  MarkOption(e, to);
}

// The arrow key a keypad digit stands for.
int32_t KeypadArrow(int32_t vk) {
  switch (vk) {
    case kVkNumpad0 + 8:
      return kVkUp;
    case kVkNumpad0 + 2:
      return kVkDown;
    case kVkNumpad0 + 4:
      return kVkLeft;
    case kVkNumpad0 + 6:
      return kVkRight;
    default:
      return 0;
  }
}

// The mode's own step reads no input. The selection ends when a key or mouse reaction below pops
// the mode.
Flow SelectMode(Engine& e) { return e.hooks.tick_for_wait ? e.hooks.tick_for_wait(e) : Flow::kNext; }

}  // namespace

bool SelectHasKey(Engine& e, int32_t vk) { return Enabled(e, vk); }

void SelectKeyReaction(Engine& e, int32_t vk, int32_t up) {
  SelectState& s = Sel(e);
  if (vk == kVkReturn || vk == kVkSpace) {
    if (up) {
      // An enabled Return entry has ended the selection on the key's way down, so the release
      // chooses an option only without one. Space shares the Return entry in both directions.
      if (!Enabled(e, kVkReturn) && Choosable(e, s.current)) {
        s.state = 0;
        EndWith(e, s.options[s.current].value);
      }
      return;
    }
    if (EndWithKey(e, kVkReturn)) return;
    if (Choosable(e, s.current)) Press(e, s.current);
    return;
  }
  // Every other key acts when it goes down.
  if (up) return;
  switch (vk) {
    case kVkUp:
    case kVkDown:
    case kVkLeft:
    case kVkRight:
      if (!EndWithKey(e, vk)) MoveByLink(e, vk);
      return;
    case kVkNumpad0 + 8:
    case kVkNumpad0 + 2:
    case kVkNumpad0 + 4:
    case kVkNumpad0 + 6:
      // The digit's own entry goes first, then that of its arrow, then the link: keypad 8 tries
      // its own code, kVkUp, and at last link_up.
      if (!EndWithKey(e, vk) && !EndWithKey(e, KeypadArrow(vk))) MoveByLink(e, KeypadArrow(vk));
      return;
    case kVkNumpad0:
      if (!EndWithKey(e, vk)) EndWithKey(e, kVkEscape);
      return;
    case kVkTab:
      TabMove(e, e.host.events->KeyIsDown(kVkShift));
      return;
    default:
      EndWithKey(e, vk);
      return;
  }
}

// `what` is a button's code when it goes down, the negated code when it comes up, and 0 for a
// move.
void SelectMouseReaction(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y) {
  SelectState& s = Sel(e);
  const bool in_window = n == s.window;
  switch (what) {
    case kVkLButton: {  // primary down
      // With an entry for the primary button the press does nothing; its release ends the
      // selection, even outside the window.
      if (!in_window || Enabled(e, kVkLButton)) return;
      int32_t i = FirstUnder(e, x, y, -1);
      if (Choosable(e, i)) Press(e, i);
      return;
    }
    case -kVkLButton: {  // primary up
      if (EndWithKey(e, kVkLButton)) return;
      // Dragging off all options drops state 2 to 1, so a release after coming back chooses
      // nothing. Dragging straight onto another option keeps state 2, and that one is chosen.
      if (!in_window || s.state != 2) return;
      int32_t i = FirstUnder(e, x, y, -1);
      if (Choosable(e, i)) {
        s.state = 0;
        s.current = i;
        EndWith(e, s.options[i].value);
      }
      return;
    }
    case -kVkRButton:
      EndWithKey(e, kVkRButton);
      return;
    case -kVkMButton:
      EndWithKey(e, kVkMButton);
      return;
    case 0: {  // a move
      if (!in_window) return;
      // While hovering, the current option is left out, so moving within it redraws nothing unless
      // another option overlaps there.
      int32_t i = FirstUnder(e, x, y, s.state == 1 ? s.current : -1);
      if (i < 0) {
        if (s.state == 2) {
          DrawSelectOption(e, s.current, kImageHighlighted);
          s.state = 1;
        }
        return;
      }
      SubWin* w = Win(e, s.window);
      // Keeps the pressed image while drag_left is set. Otherwise the option is drawn highlighted,
      // though state stays 2 and the release still chooses.
      if (i == s.current && s.state == 2 && w && w->drag_left != -1) return;
      if (s.state != 0 && i != s.current) DrawSelectOption(e, s.current, kImageNormal);
      s.current = i;
      DrawSelectOption(e, i, kImageHighlighted);
      if (s.state == 0) s.state = 1;
      return;
    }
    default:
      return;
  }
}

void RegisterSelectMode(Engine& e) { SetRunModeHandler(e, RunModeId::kSelection, SelectMode); }
