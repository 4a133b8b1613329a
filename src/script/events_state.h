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
};
