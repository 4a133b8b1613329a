// Event requests and input state.
#pragma once

#include <cstdint>

#include "platform/files/cp932_names.h"
#include "script/exec_state.h"

struct Engine;

enum EventId : int32_t { kMenuEvent = 0, kKeyEvent = 1, kTimerEvent = 2, kExitEvent = 3, kEventCount = 4 };
enum EventKind : int32_t { kEventOff = 0, kEventAddress = 1, kEventFile = 2 };

struct EventRequest {
  int32_t kind = kEventOff;
  TextRef text;                 // address kind: the text current at registration (kept alive)
  uint32_t offset = 0;          // address kind: offset in that text
  char name[kNameBuffer] = {};  // file kind: the expanded file name
};

// An event entry that arrived while a modal box was open, entered after it.
struct DeferredEvent {
  int32_t event = 0;  // EventId
  int32_t code = 0;   // menu command, or key code
  int32_t kind = 0;   // key event: 1 press, 2 release
};
constexpr int kDeferredEvents = 32;

// Reactions that belong to later work (selections, hot areas, the message
// window); null until registered.
struct InputHooks {
  // Selection reactions in kSelection: a key going down (up = 0) or up (1);
  // a button: what = 1 primary down, -1 primary up, -2 secondary up, -4
  // middle up, 0 a move.
  void (*select_key)(Engine&, int32_t vk, int32_t up) = nullptr;
  bool (*select_has_key)(Engine&, int32_t vk) = nullptr;
  void (*select_mouse)(Engine&, int32_t what, int32_t n, int32_t x, int32_t y) = nullptr;
  // Hot areas: return true when an area took the input. what: 0 hover, 1 press, 2 click.
  bool (*hot_area)(Engine&, int32_t what, int32_t n, int32_t x, int32_t y) = nullptr;
  // Page advance in the message window: stop the wait mark, clear a full page.
  void (*page_advanced)(Engine&) = nullptr;
  // Debug monitors by hotkey letter ('D', 'F', 'P', 'R', 'W').
  void (*debug_monitor)(Engine&, int32_t letter) = nullptr;
};

struct EventState {
  EventRequest request[kEventCount];
  int32_t timer_countdown = 2;  // TimerEventCountdown
  int32_t timer_period = 1;
  uint16_t last_menu_command = 0;  // LastMenuCommand
  int32_t last_key = 0, last_key_kind = 0;
  int32_t last_advance_key = 0;   // LastAdvanceKey
  int32_t last_select_input = 0;  // LastSelectInput
  int32_t exit_value = 0;
  uint8_t key_filter[256] = {};  // KeyEventFilter
  int32_t wait_key[256] = {};    // WaitKeyTable
  DeferredEvent deferred[kDeferredEvents];
  int32_t deferred_count = 0;
  InputHooks hooks;
};
