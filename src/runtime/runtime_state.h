// State of the runtime frame: settings, the mode stack, the stop flag, the
// main window's input tracking and the game's location.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"
#include "runtime/mode_stack.h"
#include "runtime/settings.h"
#include "runtime/trace.h"

constexpr int kWheelListSize = 8;

// Where the game lives and what it is called. The names come from the game's
// own executable (or its .cfg), never from the player binary.
struct GameLocation {
  std::string dir;        // game directory, UTF-8, with a trailing '/'
  std::string exe_path;   // the game's executable, empty when there is none
  std::string cfg_path;   // the .cfg file beside it, empty when there is none
  std::string base_name;  // ExeBaseName (CP932): the file name up to its first '.'
  std::string source;     // "cfg", "exe" or "builtin": where the settings came from
  std::string id;         // the game id: its writable directory's name (GameId, or --game-id)
};

// One entry of a wheel list: a message to post; message 0 is an empty entry.
struct WheelEntry {
  int32_t message = 0;
  int32_t wparam = 0;
  int32_t lparam = 0;
};

// Pending presses per button: the window whose press is pending, none, or
// the pointer left the surface while it was pending.
constexpr int32_t kPressNone = -1000;
constexpr int32_t kPressLeft = -1;
// A click-on-press has reported its release already; the real release is
// swallowed.
constexpr int32_t kPressConsumed = -2;

struct MainWindowState {
  int32_t surface_w = 640, surface_h = 480;  // window 0's width and height (settings 2 and 3)
  int32_t stored_w = 0, stored_h = 0;        // client size of the last size change
  // The zoom the client size stands for. The game's zoom is the graphics
  // zoom; when a script changes it, the window follows after the step.
  int32_t zoom_x = 100, zoom_y = 100;
  int32_t pending[3] = {kPressNone, kPressNone, kPressNone};  // primary, secondary, middle
  int32_t primary_button = 1, secondary_button = 2;           // virtual keys after a swap
  int32_t buttons_swapped = 0;
};

struct RuntimeState {
  GameSettings settings;  // parsed once by start-up
  GameLocation game;
  ModeStack modes;
  MainWindowState window;
  int32_t stopping = 0;        // set by FatalStop, never cleared
  int32_t shutdown_count = 0;  // Shutdown runs once; tests read this
  RunModeHandler mode_handler[kRunModeCount] = {};

  uint32_t wait_deadline = 0;       // WaitDeadline (kTimedWait, kAbsoluteWait)
  int32_t release_flag = 0;         // kBoxRelease, kReleaseWait
  int32_t input_enabled = 1;        // InputEnabled
  int32_t activation_handling = 1;  // ActivationHandling
  int32_t auto_advance = 0;         // AutoAdvance (kPageWait)
  int32_t click_on_press = 0;       // ClickOnPress
  int32_t event_entered = 0;        // an event was entered by the tick of this step
  int32_t wheel_map_enabled = 0, wheel_map_ready = 0;
  WheelEntry wheel_forward[kWheelListSize];
  WheelEntry wheel_backward[kWheelListSize];

  // How the run ended, for the player's exit status.
  uint64_t error_box_at = 0;  // instruction count when the last error box was shown
  int32_t error_box_shown = 0;
  int32_t fatal_error = 0;  // the stop followed an error box
  uint64_t steps = 0;       // engine steps run
  std::string last_error;   // text of the last error box, UTF-8
  std::string error_where;  // the instruction that showed it (CurrentInstructionWhere), or empty

  int32_t trace_wanted = 0;
  std::unique_ptr<TraceTable> trace;  // the real handlers while tracing
};
