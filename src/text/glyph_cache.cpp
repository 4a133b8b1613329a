/*
 * Finds a glyph by a key packed from face, size and code, and on a miss renders it or makes a
 * blank cell. Either result is stored, so a failed glyph is not tried again until the cache is
 * cleared.
 */
#include "text/glyph_cache.h"

#include <algorithm>

#include "text/cp932_unicode.h"

const Glyph& CachedGlyph(GlyphCache& cache, int face, int32_t size, uint16_t code) {
  // Face and size are normalised before the key is built, so requests that would render alike
  // share one entry.
  face = face == 1 ? 1 : 0;
  size = std::clamp<int32_t>(size, 1, kMaxFontPixels);
  uint64_t key = (uint64_t(face) << 32) | (uint64_t(size) << 16) | code;
  auto it = cache.glyphs.find(key);
  if (it != cache.glyphs.end()) return it->second;
  Glyph g;
  bool ok = false;
  if (cache.renderer) {
    ++cache.renders;
    // A code without a character draws as a space of its width.
    char32_t cp = Cp932CodeToUnicode(code);
    if (cp == 0) cp = code >= 0x100 ? U'\u3000' : U' ';
    ok = cache.renderer->Render(face, size, cp, &g);
  }
  if (!ok) {
    // Half of an odd size rounds up: 15 gives 8.
    g.advance = code >= 0x100 ? size : (size + 1) / 2;
    g.height = size;
    g.ink.assign(static_cast<size_t>(g.advance) * static_cast<size_t>(size), 0);
  }
  return cache.glyphs.emplace(key, std::move(g)).first->second;
}

void ClearGlyphCache(GlyphCache& cache) { cache.glyphs.clear(); }
