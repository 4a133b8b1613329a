// The options of a selection, the key table and the state of the selection
// being chosen.
#pragma once

#include <cstdint>
#include <string>

constexpr int kSelectOptions = 256;
constexpr int kSelectKeys = 256;

enum SelectKind : int32_t { kSelectText = 0, kSelectPicture = 1 };
constexpr int32_t kSelectIconX = -3;     // `x` of an icon-library option
constexpr int32_t kSelectNoImage = -1;   // `normal_x` of an option without images
constexpr int32_t kSelectNoChoose = -2;  // `press_x` of an option that cannot be chosen

// One option: the 23 fields the icon library reads and writes, and the text
// of a text option, copied when it was added.
struct SelectOption {
  int32_t value = 0;
  int32_t text = 0;  // the field's value: the option's index among the texts
  int32_t kind = kSelectText;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t normal_window = 0, normal_x = kSelectNoImage, normal_y = 0;
  int32_t high_window = 0, high_x = 0, high_y = 0;
  int32_t press_window = 0, press_x = 0, press_y = 0;
  int32_t warp_x = -1, warp_y = -1;
  int32_t tab_order = 0;
  int32_t link_up = 0, link_down = 0, link_left = 0, link_right = 0;
  std::string source;  // a text option's text, as the script gave it
};

struct SelectKeyEntry {
  bool enabled = false;
  int32_t value = 0;
};

struct Engine;

// The icon library draws and hit-tests its own options; it sets these
// calls when it arrives (null: its options are neither drawn nor hit).
struct SelectIconCalls {
  bool (*hit)(Engine&, int32_t option, int32_t x, int32_t y) = nullptr;
  void (*draw)(Engine&, int32_t option, int32_t image) = nullptr;  // image 0 normal, 1 highlighted, 2 pressed
  // The first rectangle (left, top, width, height) of its list, where the
  // pointer is warped to; false when the list is empty.
  bool (*first_rect)(Engine&, int32_t option, int32_t rect[4]) = nullptr;
};

struct SelectState {
  SelectOption options[kSelectOptions];
  int32_t count = 0;
  SelectKeyEntry keys[kSelectKeys];  // SelectKeyTable by virtual-key code; 1, 2, 4 the buttons
  int32_t result_var = 0;            // SelectResultVar
  int32_t window = 0;                // SelectWindow
  int32_t origin_x = 0, origin_y = 0;
  int32_t current = 0;  // SelectCurrent
  int32_t state = 0;    // SelectState: 0 chosen, 1 hover, 2 pressed
  int32_t warp = 0;     // SelectWarp
  SelectIconCalls icons;
};
