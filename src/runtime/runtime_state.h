// State of the runtime frame: settings, the mode stack, the stop flag.
#pragma once

#include <cstdint>

#include "runtime/engine_step.h"
#include "runtime/mode_stack.h"

constexpr int kSettingCount = 18;
constexpr int kSettingBuffer = 260;

struct Settings {
  char value[kSettingCount + 1][kSettingBuffer] = {};  // 1-based: value[1] is the caption
};

struct RuntimeState {
  Settings settings;
  ModeStack modes;
  int32_t stopping = 0;        // set by FatalStop, never cleared
  int32_t shutdown_count = 0;  // Shutdown runs once; tests read this
  RunModeHandler mode_handler[kRunModeCount] = {};
};
