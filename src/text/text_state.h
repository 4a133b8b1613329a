// State of the text subsystem.
#pragma once

#include <cstdint>

#include "text/font.h"
#include "text/glyph_bitmap.h"
#include "text/glyph_cache.h"

struct TextState {
  int32_t message_window = 0;  // MessageWindow: window of the message and of the page wait
  int32_t page_full = 0;       // PageFull: the page wait clears the text area when it ends
  FontConfig font_config;      // the player's choice of faces
  GlyphCache glyph_cache;      // the renderer, opened by start-up
  GlyphBitmap glyph_bitmap;    // GlyphBitmap
};
