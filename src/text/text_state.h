// State of the text subsystem: the text font and the glyph bitmap, the
// message being drawn, the key-wait mark and the selections.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/font.h"
#include "text/glyph_bitmap.h"
#include "text/glyph_cache.h"
#include "text/glyph_stamp.h"
#include "text/menu_state.h"
#include "text/select_state.h"

struct Engine;

// The text settings 1017-1023 (colour, shadow, background, flags, character
// spacing, line spacing, speed).
constexpr int32_t kTextVarFirst = 1017;
constexpr int kTextVarCount = 7;
constexpr int32_t kVarTextColour = 1017, kVarShadowColour = 1018, kVarBackColour = 1019, kVarTextFlags = 1020,
                  kVarCharSpacing = 1021, kVarLineSpacing = 1022, kVarTextSpeed = 1023;

// TextFont: what set_font chose.
struct TextFontState {
  int32_t size = 16;
  int32_t selector = 0;      // 0 and 2 face 0, 1 and 3 face 1
  bool double_size = false;  // DoubleSize: selectors 2 and 3
};

struct TextOverride {
  int32_t saved = 0;
  bool in_use = false;
};

// The message being drawn: its window, the position of the next character
// in MessageBuffer, and the pacing of the ticks.
struct MessageState {
  int32_t window = 0;  // MessageWindow
  size_t cursor = 0;   // MessageCursor: offset in MessageBuffer
  int32_t page_full = 0;
  int32_t chars_per_step = 10000, step_delay = 0, counter = 0, speed = 0;
  TextOverride overrides[kTextVarCount];  // $C slots for 1017-1023
  uint32_t wait_deadline = 0;             // a $W time, then the deadline
  bool bad_c_logged = false;              // $C with an index outside 0-6, logged once
};

// WaitMark: kind -1 none, 0 an animation, 1 and 2 restore by a fill or a
// copy, 3 switch to a second animation.
struct WaitMarkState {
  int32_t kind = -1;
  int32_t anime = 0, second = -1;
  int32_t colour = 0;
  int32_t src = 0, sx = 0, sy = 0;
  int32_t dst = 0, dx = 0, dy = 0;
  int32_t w = 0, h = 0;
};

// The animation records the wait mark plays belong to the animation
// subsystem; it sets these calls when it arrives (null: nothing plays).
struct WaitMarkAnimation {
  void (*restart)(Engine&, int32_t anime) = nullptr;  // from its first record, counters cleared
  void (*stop)(Engine&, int32_t anime) = nullptr;
  void (*stop_all)(Engine&) = nullptr;  // every record stopped and rewound
};

// The user-glyph strip that make_user_glyphs reads from a window.
struct UserGlyphs {
  bool present = false;
  uint8_t strip[16][4096 / 8] = {};  // 1-bit 4096 x 16, top-down
  bool flag = false;                 // UserGlyphFlag
};

struct TextState {
  FontConfig font_config;    // the player's choice of faces
  GlyphCache glyph_cache;    // the renderer, opened by start-up
  GlyphBitmap glyph_bitmap;  // GlyphBitmap
  TextFontState font;
  int32_t smooth_levels[kSmoothGroups] = {144, 96, 48, 0};  // SmoothLevels
  MessageState message;
  WaitMarkState wait_mark;
  WaitMarkAnimation animation;
  SelectState select;
  bool vertical = false;  // VerticalWriting: vertical writing of the text areas
  UserGlyphs glyphs;
  MenuState menus;  // MenuSlots and the menus they name
};
