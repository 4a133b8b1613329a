// The text font and the glyph bitmap: rendering CP932 text into the bitmap
// and measuring the cells the layout places.
#pragma once

#include <cstdint>
#include <string>

struct Engine;

struct Extent {
  int32_t w = 0, h = 0;
};

// A character's cell as the layout places it: the font's extent plus the
// spacing variables and the growth of the decoration.
struct CharCell {
  int32_t w = 0, h = 0;
  int32_t len = 0;  // bytes: 1 or 2, 0 at the end of the text
};

// A text setting (or any variable) read without faulting: 0 outside the
// table.
int32_t TextVar(const Engine& e, int32_t n);

// Opens the faces of the player's configuration; false with the reason.
bool OpenTextFont(Engine& e, std::string* error);
// (Re)creates GlyphBitmap: width rounded up to 32. False when the size
// cannot be had.
bool CreateKanjiWindow(Engine& e, int32_t width, int32_t height);
// set_font: the size and the face selector (2 and 3 double the size); the
// glyph bitmap is cleared.
void SetTextFont(Engine& e, int32_t size, int32_t selector);

// Bytes of the character at p: 0 at the NUL, 2 for a lead byte with a
// following byte, else 1.
int32_t CharBytes(const char* p);
// Renders `bytes` bytes of text at (0, 0) of the glyph bitmap, opaque, with
// `extra` pixels after each character: one line, or in vertical writing
// the characters one below the other. The extent in surface pixels (halved
// under double size). User glyphs are drawn from their strip while the
// user-glyph flag is set.
Extent RenderGlyph(Engine& e, const char* text, int32_t bytes, int32_t extra, bool vertical);
// The font's extent of the character at p, without spacing.
Extent CharExtent(Engine& e, const char* p);
CharCell MeasureChar(Engine& e, const char* p);
// The box of a whole string (no control characters), in the current
// writing direction.
Extent MeasureString(Engine& e, const char* s);
