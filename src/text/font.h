// The text font: glyphs of CP932 characters rendered as 1-bit ink at a pixel
// size, for face 0 (fixed pitch) or face 1 (proportional).
//
// Cell rule: a glyph's cell is `advance` pixels wide (the font's hinted
// advance) and exactly `size` pixels high (the requested pixel size); the
// baseline sits at size x ascender / (ascender - descender) of the font, and
// ink outside the cell is cut off. The layout adds its spacing to this cell.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kFontFaces = 2;
constexpr int32_t kMaxFontPixels = 1024;

// Where the faces come from: a file each, or empty for the fontconfig lookup
// by family name (then the packaged files).
struct FontConfig {
  std::string file[kFontFaces];
};

struct Glyph {
  int32_t advance = 0;       // cell width
  int32_t height = 0;        // cell height: the pixel size
  std::vector<uint8_t> ink;  // advance x height, row-major, 1 = ink
};

// A renderer of Unicode characters. Render fills `out` (an empty cell of the
// font's default width when the face has no glyph for `cp`) and fails only
// when the face cannot be used.
class FontRenderer {
 public:
  virtual ~FontRenderer() = default;
  virtual bool Render(int face, int32_t size, char32_t cp, Glyph* out) = 0;
  // The file a face was opened from (for the log).
  virtual std::string FaceFile(int face) const = 0;
};

// The FreeType renderer (monochrome, hinted). Null with `error` when a face
// cannot be found or opened.
std::unique_ptr<FontRenderer> CreateFreeTypeRenderer(const FontConfig& config, std::string* error);
