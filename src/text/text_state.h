// State of the text subsystem.
#pragma once

#include <cstdint>

#include "text/font.h"
#include "text/glyph_bitmap.h"
#include "text/glyph_cache.h"

// The user-glyph strip that make_user_glyphs reads from a window.
struct UserGlyphs {
  bool present = false;
  uint8_t strip[16][4096 / 8] = {};  // 1-bit 4096 x 16, top-down
  bool flag = false;                 // UserGlyphFlag
};

struct TextState {
  int32_t message_window = 0;  // MessageWindow: window of the message and of the page wait
  int32_t page_full = 0;       // PageFull: the page wait clears the text area when it ends
  FontConfig font_config;      // the player's choice of faces
  GlyphCache glyph_cache;      // the renderer, opened by start-up
  GlyphBitmap glyph_bitmap;    // GlyphBitmap
  bool vertical = false;       // vertical writing of the text areas
  UserGlyphs glyphs;
};
