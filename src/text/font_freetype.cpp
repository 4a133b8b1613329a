// The text font through FreeType: monochrome rendering with hinting, faces
// found by fontconfig.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <fstream>

#include "text/font.h"

namespace {

// The fixed-pitch and the proportional face of one design that covers
// code page 932.
const char* const kFamilies[kFontFaces] = {"IPAGothic", "IPAPGothic"};
const char* const kFallbackFiles[kFontFaces] = {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                                                "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"};

bool Readable(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

// The file of `family` when fontconfig knows that family itself (not a
// substitute it would offer for any name).
// A configuration of our own, destroyed after the lookup, so that nothing of
// fontconfig outlives the renderer.
std::string LookUpFamily(const char* family) {
  std::string file;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  if (!pattern) {
    FcConfigDestroy(config);
    return file;
  }
  // Both substitutions must precede FcFontMatch, which expects a pattern filled in by them.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match) {
    FcChar8* found_family = nullptr;
    FcChar8* found_file = nullptr;
    // FcFontMatch offers the nearest font for an unknown name, so the family found is compared
    // exactly. The strings belong to match, and the path is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &found_file) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(found_family), family) == 0) {
      file = reinterpret_cast<const char*>(found_file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

// Owns the library and one open face per slot. Open must succeed before Render is used. Each
// Render changes the size and glyph slot of its face, so calls on one face must not overlap.
class FreeTypeRenderer : public FontRenderer {
 public:
  // Faces go before the library, which would free them itself and leave dangling handles here. The
  // null tests cover an Open that stopped halfway.
  ~FreeTypeRenderer() override {
    for (FT_Face f : face_)
      if (f) FT_Done_Face(f);
    if (library_) FT_Done_FreeType(library_);
  }

  bool Open(const FontConfig& config, std::string* error) {
    if (FT_Init_FreeType(&library_) != 0) {
      *error = "the font library cannot start";
      return false;
    }
    for (int i = 0; i < kFontFaces; ++i) {
      std::string path = config.file[i];
      // A configured file wins, then the family lookup, then the packaged file. A configured path
      // that fails to open is an error, not a reason to try the next source.
      if (path.empty()) path = LookUpFamily(kFamilies[i]);
      if (path.empty() && Readable(kFallbackFiles[i])) path = kFallbackFiles[i];
      if (path.empty()) {
        *error = std::string("no font for face ") + std::to_string(i) + " (" + kFamilies[i] + ")";
        return false;
      }
      // Bitmap-only fonts are refused, since Render asks for arbitrary pixel sizes.
      if (FT_New_Face(library_, path.c_str(), 0, &face_[i]) != 0 || !FT_IS_SCALABLE(face_[i])) {
        *error = "font " + path + " cannot be opened";
        return false;
      }
      file_[i] = path;
    }
    return true;
  }

  bool Render(int face, int32_t size, char32_t cp, Glyph* out) override {
    if (face < 0 || face >= kFontFaces || !face_[face]) return false;
    size = std::clamp<int32_t>(size, 1, kMaxFontPixels);
    FT_Face f = face_[face];
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size)) != 0) return false;
    FT_UInt index = cp ? FT_Get_Char_Index(f, cp) : 0;
    // A character the face lacks: the cell of a space, ink-free.
    bool have = index != 0;
    // The full-width space stands in from 0x100 up and the ordinary space below, so the blank
    // keeps a fitting width. A cp of 0 takes this path too.
    if (!have) index = FT_Get_Char_Index(f, cp >= 0x100 ? U'\u3000' : U' ');
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return false;
    FT_GlyphSlot g = f->glyph;
    // The advance is in 1/64 pixels and rounds to the nearest: 672, or 10.5 pixels, gives (672 +
    // 32) >> 6 = 11.
    out->advance = std::max<int32_t>(0, static_cast<int32_t>((g->advance.x + 32) >> 6));
    out->height = size;
    out->ink.assign(static_cast<size_t>(out->advance) * static_cast<size_t>(size), 0);
    if (!have) return true;
    int32_t span = f->ascender - f->descender;
    // descender is normally negative, so span is the full height. With size 16, ascender 880 and
    // descender -120 the baseline is (14080 + 500) / 1000 = 14 rows below the cell's top.
    int32_t baseline = span > 0 ? static_cast<int32_t>((int64_t{size} * f->ascender + span / 2) / span) : size;
    const FT_Bitmap& b = g->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_MONO) return true;
    for (unsigned row = 0; row < b.rows; ++row) {
      // bitmap_top counts upwards from the baseline: with baseline 14 and top 12 the first row
      // lands on y = 2.
      int32_t y = baseline - g->bitmap_top + static_cast<int32_t>(row);
      if (y < 0 || y >= size) continue;
      const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
      for (unsigned col = 0; col < b.width; ++col) {
        int32_t x = g->bitmap_left + static_cast<int32_t>(col);
        if (x < 0 || x >= out->advance) continue;
        // Eight pixels a byte, the leftmost in the highest bit: column 10 is byte 1, mask 0x20.
        if (src[col >> 3] & (0x80 >> (col & 7))) out->ink[static_cast<size_t>(y) * out->advance + x] = 1;
      }
    }
    return true;
  }

  std::string FaceFile(int face) const override { return face >= 0 && face < kFontFaces ? file_[face] : std::string(); }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_[kFontFaces] = {};
  std::string file_[kFontFaces];
};

}  // namespace

std::unique_ptr<FontRenderer> CreateFreeTypeRenderer(const FontConfig& config, std::string* error) {
  auto r = std::make_unique<FreeTypeRenderer>();
  if (!r->Open(config, error)) return nullptr;
  return r;
}
