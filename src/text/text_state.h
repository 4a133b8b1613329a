// State of the text subsystem.
#pragma once

#include <cstdint>

struct TextState {
  int32_t message_window = 0;  // MessageWindow: window of the message and of the page wait
  int32_t page_full = 0;       // PageFull: the page wait clears the text area when it ends
};
