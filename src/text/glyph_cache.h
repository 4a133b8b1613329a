// Glyphs of CP932 codes, rendered once per (face, size, code) and kept.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "text/font.h"

struct GlyphCache {
  std::unique_ptr<FontRenderer> renderer;  // null: every glyph is an empty cell
  std::unordered_map<uint64_t, Glyph> glyphs;
  uint64_t renders = 0;  // calls of the renderer so far
};

// The glyph of `code` (a byte, or lead byte x 256 + trail byte). A code
// with no Unicode character, or a failing renderer, gives an ink-free cell
// of the font's space width (half of `size` when there is no renderer). The
// reference stays valid until the cache is cleared.
const Glyph& CachedGlyph(GlyphCache& cache, int face, int32_t size, uint16_t code);
void ClearGlyphCache(GlyphCache& cache);
