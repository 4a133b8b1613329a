// Events the host delivers to the engine, in the order they happened.
#pragma once

#include <cstdint>

enum class HostEventKind : uint8_t {
  kNone,
  kTimer,      // code = timer id
  kKeyDown,    // code = virtual-key code, repeat set for auto-repeat
  kKeyUp,      // code = virtual-key code
  kMouseDown,  // code = MouseButton, x/y = client position
  kMouseUp,
  kMouseMove,   // x/y = client position
  kMouseWheel,  // code = wheel delta (120 a notch, positive away from the user)
  kFocusIn,
  kFocusOut,
  kClose,     // the close box of the main window
  kMaximize,  // the maximise box
  kCommand,   // code = command identifier (menus, posted commands)
  kResize,    // x/y = new client size
  kPaint,
  kDestroy,     // the main window is being destroyed
  kQuit,        // the player's way out: code = kQuitAsk (Ctrl+Q) or kQuitNow (a signal, the session ending)
  kFullScreen,  // the player switched full screen: code 1 on, 0 off
};

// Codes of kQuit.
constexpr int32_t kQuitAsk = 0;  // ask the player whether to quit
constexpr int32_t kQuitNow = 1;  // end the run in order at once

enum MouseButton : int32_t { kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2 };

struct HostEvent {
  HostEventKind kind = HostEventKind::kNone;
  int32_t window = 0;  // display-window number the event belongs to (0 = main window)
  int32_t code = 0;
  int32_t x = 0, y = 0;
  bool repeat = false;
};
