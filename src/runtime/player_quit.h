// The player's own way out, beside the game's close box: a second close
// request within two seconds, or Ctrl+Q, asks "quit the game?"; a signal
// ends the run at once. Either way the run ends in order (the main window is
// destroyed, Shutdown runs) with an exit status of its own.
#pragma once

#include <cstdint>

#include "platform/host_events.h"

struct Engine;

enum class QuitReason : uint8_t { kNone, kPlayer, kSignal };

struct PlayerQuitState {
  bool closed_once = false;
  uint32_t close_ms = 0;  // when the last close request came
  bool asking = false;    // the box is open
  QuitReason reason = QuitReason::kNone;
  int signal = 0;  // the signal that ended the run
};

// Two close requests this close together ask whether to quit.
constexpr uint32_t kSecondCloseMs = 2000;

// Looks at an event before the main window procedure: true when the event
// was the player's (the second close, a quit request) and is used up.
bool PlayerQuitFilter(Engine& e, PlayerQuitState& q, const HostEvent& ev);
// A signal arrived: the run ends in order.
void QuitOnSignal(Engine& e, PlayerQuitState& q, int signal);
