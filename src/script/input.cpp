/*
 * Routes keys and mouse buttons to whichever part of the engine wants them at the moment. A
 * script's key event has first claim on keys and buttons through `key_filter`; after that the run
 * mode decides between ending a page wait and feeding a selection, with hot areas tried before
 * either for the left button. Selections and debug monitors are reached through optional hooks, so
 * a null hook just drops the input. The last key or button used is kept in the event state, and
 * FlushInput clears leftovers from the host queue.
 */
#include "script/input.h"

#include "platform/host.h"
#include "platform/logger.h"
#include "platform/vk.h"
#include "runtime/engine.h"
#include "script/events.h"
#include "script/hot_areas.h"
#include "text/page_wait.h"

namespace {

bool KeyEventOn(const Engine& e) { return e.script.events.request[kKeyEvent].kind != kEventOff; }

// A failed entry has stopped the program; the input handlers just return.
void EnterKeyEvent(Engine& e, int32_t code, int32_t kind) { static_cast<void>(RequestEvent(e, kKeyEvent, code, kind)); }

// The key is recorded before the hook runs, so the hook already finds it in `last_select_input`.
void SelectKey(Engine& e, int32_t vk, int32_t up) {
  e.script.events.last_select_input = vk;
  if (e.hooks.select_key) e.hooks.select_key(e, vk, up != 0);
}

void SelectMouse(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y) {
  if (e.hooks.select_mouse) e.hooks.select_mouse(e, what, n, x, y);
}

bool HotArea(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y) { return HotAreaInput(e, what, n, x, y); }

// Only the value 1 counts, though SetWaitKey stores any value. The range check also turns away the
// -1 that KeypadMeaning gives for other keys.
bool WaitKey(const Engine& e, int32_t vk) { return vk >= 0 && vk < 256 && e.script.events.wait_key[vk] == 1; }

// The key a keypad digit stands for in a page wait.
int32_t KeypadMeaning(int32_t vk) {
  switch (vk) {
    case 0x60:
      return kVkEscape;
    case 0x62:
      return kVkDown;
    case 0x64:
      return kVkLeft;
    case 0x66:
      return kVkRight;
    case 0x68:
      return kVkUp;
    default:
      return -1;
  }
}

// A button's key-event filter: bit 0 press, bit 1 release. True when the
// event took the input.
bool ButtonEvent(Engine& e, int32_t code, int32_t kind) {
  if (!KeyEventOn(e)) return false;
  // Filter 3 takes both press and release. With filter 2 a press gives 2 & 1 = 0 and goes on to
  // its ordinary handling, whereas KeyDown swallows a key's press in that case.
  if (!(e.script.events.key_filter[code] & (kind == 1 ? 1 : 2))) return false;
  EnterKeyEvent(e, code, kind);
  return true;
}

bool ReleaseWait(const Engine& e) {
  RunModeId m = RunMode(e);
  return m == RunModeId::kBoxRelease || m == RunModeId::kReleaseWait;
}

}  // namespace

// `code` is a virtual key or a button number. The wait's mode is popped before EndPageWait runs,
// so that call already sees the mode beneath it.
void PageAdvance(Engine& e, int32_t code) {
  e.script.events.last_advance_key = code;
  static_cast<void>(PopMode(e));  // an underflow has stopped the program
  EndPageWait(e);
}

bool DebugHotkeys(Engine& e, int32_t vk) {
  if (vk != 'D' && vk != 'F' && vk != 'P' && vk != 'R' && vk != 'W') return false;
  if (!e.host.events->KeyIsDown(kVkShift)) return false;
  static const char* const kNames[] = {"DebWin", "FileWin", "palette", "RegWin", "WinWin"};
  int i = vk == 'D' ? 0 : vk == 'F' ? 1 : vk == 'P' ? 2 : vk == 'R' ? 3 : 4;
  LogWrite(e.log, LogLevel::kInfo, "debug: Shift+%c, the %s monitor", static_cast<char>(vk), kNames[i]);
  if (e.hooks.debug_monitor) e.hooks.debug_monitor(e, vk);
  return true;
}

void KeyDown(Engine& e, int32_t vk) {
  if (vk < 0 || vk > 255) return;
  if (KeyEventOn(e)) {
    uint8_t f = e.script.events.key_filter[vk];
    if (f == 1 || f == 3) {
      EnterKeyEvent(e, vk, 1);
      return;
    }
    // The event wants the release alone, so the press is swallowed and neither a page wait nor a
    // selection acts on it. Filter 0 falls through to the ordinary handling.
    if (f == 2) return;
  }
  RunModeId mode = RunMode(e);
  if (mode != RunModeId::kPageWait && mode != RunModeId::kSelection) {
    // The monitor keys are the player's whatever the game is doing.
    DebugHotkeys(e, vk);
    return;
  }
  bool page = mode == RunModeId::kPageWait;
  switch (vk) {
    case kVkReturn:
    case kVkSpace:
      // Return and Space end a page wait without an entry in the wait-key table; the other keys
      // below need one.
      if (page)
        PageAdvance(e, vk);
      else
        SelectKey(e, vk, 0);
      return;
    case kVkTab:
      if (!page) SelectKey(e, vk, 0);
      return;
    case kVkLeft:
    case kVkUp:
    case kVkRight:
    case kVkDown:
      if (page) {
        if (WaitKey(e, vk)) PageAdvance(e, vk);
      } else {
        SelectKey(e, vk, 0);
      }
      return;
    case 0x60:
    case 0x62:
    case 0x64:
    case 0x66:
    case 0x68:
      if (page) {
        // Either the keypad key or the key it stands for may be set: 0x64 ends the wait if kVkLeft
        // is enabled. The code recorded is still 0x64, not the arrow's.
        if (WaitKey(e, vk) || WaitKey(e, KeypadMeaning(vk))) PageAdvance(e, vk);
      } else {
        SelectKey(e, vk, 0);
      }
      return;
    case 'D':
    case 'F':
    case 'P':
    case 'R':
    case 'W':
      if (page) {
        if (WaitKey(e, vk))
          PageAdvance(e, vk);
        else
          DebugHotkeys(e, vk);
      } else {
        // The selection has first call on these letters; they reach the debug monitors only when
        // it does not use them or the hook is null.
        bool has = e.hooks.select_has_key && e.hooks.select_has_key(e, vk);
        if (has)
          SelectKey(e, vk, 0);
        else
          DebugHotkeys(e, vk);
      }
      return;
    default:
      if (page) {
        if (WaitKey(e, vk)) PageAdvance(e, vk);
      } else {
        SelectKey(e, vk, 0);
      }
      return;
  }
}

void KeyUp(Engine& e, int32_t vk) {
  if (vk < 0 || vk > 255) return;
  if (KeyEventOn(e)) {
    uint8_t f = e.script.events.key_filter[vk];
    // The mirror of KeyDown: a press-only filter swallows the release, while filter 3 enters a
    // second event, of kind 2.
    if (f == 1) return;
    if (f == 2 || f == 3) {
      EnterKeyEvent(e, vk, 2);
      return;
    }
  }
  // Only a selection needs this release, since a page wait already ended on the press.
  if ((vk == kVkReturn || vk == kVkSpace) && RunMode(e) == RunModeId::kSelection) SelectKey(e, vk, 1);
}

void PrimaryDown(Engine& e, int32_t n, int32_t x, int32_t y) {
  // The order matters: during a release wait the test stops at once, so no key event is entered
  // for the press.
  if (ReleaseWait(e) || ButtonEvent(e, 1, 1)) return;
  if (!HotArea(e, 1, n, x, y) && RunMode(e) == RunModeId::kSelection) SelectMouse(e, kVkLButton, n, x, y);
}

void PrimaryUp(Engine& e, int32_t n, int32_t x, int32_t y) {
  if (ReleaseWait(e) || ButtonEvent(e, 1, 2)) return;
  if (HotArea(e, 2, n, x, y)) return;
  RunModeId mode = RunMode(e);
  if (mode == RunModeId::kPageWait) {
    // The left button needs no wait-key entry to end the wait, unlike the right and middle ones in
    // OtherButtonUp.
    PageAdvance(e, 1);
  } else if (mode == RunModeId::kSelection) {
    e.script.events.last_select_input = 1;
    // A negative code marks a release: the press was sent as kVkLButton, and a plain move is sent
    // as 0.
    SelectMouse(e, -kVkLButton, n, x, y);
  }
}

// Without a key event the press does nothing; the release does the work in OtherButtonUp.
void SecondaryDown(Engine& e, int32_t, int32_t, int32_t) {
  if (!ReleaseWait(e)) ButtonEvent(e, 2, 1);
}

void MiddleDown(Engine& e, int32_t, int32_t, int32_t) {
  if (!ReleaseWait(e)) ButtonEvent(e, 4, 1);
}

namespace {

// Hot areas are not asked here, so they answer to the left button alone. A release that ends no
// page wait and meets no selection is dropped.
void OtherButtonUp(Engine& e, int32_t code, int32_t n, int32_t x, int32_t y) {
  if (ReleaseWait(e) || ButtonEvent(e, code, 2)) return;
  RunModeId mode = RunMode(e);
  if (mode == RunModeId::kPageWait) {
    if (WaitKey(e, code)) PageAdvance(e, code);
  } else if (mode == RunModeId::kSelection) {
    e.script.events.last_select_input = code;
    SelectMouse(e, -code, n, x, y);
  }
}

}  // namespace

void SecondaryUp(Engine& e, int32_t n, int32_t x, int32_t y) { OtherButtonUp(e, 2, n, x, y); }
void MiddleUp(Engine& e, int32_t n, int32_t x, int32_t y) { OtherButtonUp(e, 4, n, x, y); }

// Unlike the button handlers this does not check for a release wait, so hover images keep
// following the pointer during one.
void MouseMove(Engine& e, int32_t n, int32_t x, int32_t y) {
  if (!HotArea(e, 0, n, x, y) && RunMode(e) == RunModeId::kSelection) SelectMouse(e, 0, n, x, y);
}

void ResetInput(Engine& e) {
  EventState& ev = e.script.events;
  for (int32_t& w : ev.wait_key) w = 0;
  for (uint8_t& f : ev.key_filter) f = 0;
  ev.last_advance_key = 0;
  ev.last_select_input = 0;
  ev.deferred_count = 0;
}

void SetWaitKey(Engine& e, int32_t vk, int32_t value) {
  if (vk >= 0 && vk < 256) e.script.events.wait_key[vk] = value;
}

void ClearWaitKeys(Engine& e) {
  for (int32_t& w : e.script.events.wait_key) w = 0;
}

void FlushInput(Engine& e) {
  // One of each kind, in one pass, as the boxes leave them: a press and a
  // release of each button, a key down and a key up, of the main window.
  // The queue is taken from its front, so a second message of a button
  // already taken ends the search for that kind.
  static const HostEventKind kKinds[] = {HostEventKind::kMouseDown, HostEventKind::kMouseUp, HostEventKind::kKeyDown,
                                         HostEventKind::kKeyUp};
  for (HostEventKind k : kKinds) {
    bool buttons = k == HostEventKind::kMouseDown || k == HostEventKind::kMouseUp;
    bool taken[3] = {};
    for (int i = 0; i < (buttons ? 3 : 1); ++i) {
      HostEvent ev;
      // Looks without removing, so a message that ends the search stays queued. One from a display
      // window at the front ends it too, even if main-window messages lie behind it.
      if (!e.host.events->TakeEvent(k, k, false, &ev) || ev.window != 0) break;
      if (buttons) {
        // With presses left, right, left queued, the first two are removed and the third stays,
        // because `taken` is already set for the left button.
        if (ev.code < kMouseLeft || ev.code > kMouseMiddle || taken[ev.code - kMouseLeft]) break;
        taken[ev.code - kMouseLeft] = true;
      }
      e.host.events->TakeEvent(k, k, true, &ev);
    }
  }
}
