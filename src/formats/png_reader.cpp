/*
 * Decodes a PNG held in memory into two malloc blocks, a header with its colour table and the
 * pixel rows, which pass to the caller on success. libpng pulls its input through Read and reports
 * failure by a long jump, so PngToDib has one cleanup point that every later error reaches.
 * Transformations are set between reading the header and updating the info, so that the row size
 * checked afterwards is the final one.
 */
#include "formats/png_reader.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

#include "formats/plugin_dib.h"

// Reads stop at the end of the data with an error: a short read must never
// hand libpng stale bytes (which can make it loop on the same chunk).

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void Read(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  // Since pos never passes size, the subtraction cannot wrap, whereas pos + n could.
  if (n > s->size - s->pos) png_error(png, "truncated");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

void Quiet(png_structp, png_const_charp) {}

// Must not return: libpng requires its error handler to leave by a jump.
void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

bool LooksLikePng(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

int32_t PngToDib(const uint8_t* data, size_t size, QelboBlock* info, QelboBlock* bits) {
  *info = {};
  *bits = {};
  if (!LooksLikePng(data, size)) return QELBO_PLUGIN_UNKNOWN_FORMAT;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Quiet);
  png_infop pi = png ? png_create_info_struct(png) : nullptr;
  if (pi == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return QELBO_PLUGIN_NO_MEMORY;
  }
  Source src{data, size, 0};
  // Set before the jump point and freed after it: plain pointers only.
  uint8_t* volatile rows = nullptr;
  png_bytep* volatile row_ptrs = nullptr;
  // Locals changed after setjmp have indeterminate values after the jump unless volatile, and
  // these two are assigned later. Null pointers are fine to free, so one path serves a failure at
  // any stage.
  if (setjmp(png_jmpbuf(png))) {
    std::free(rows);
    std::free(row_ptrs);
    std::free(info->data);
    *info = {};
    png_destroy_read_struct(&png, &pi, nullptr);
    return QELBO_PLUGIN_BROKEN_DATA;
  }
  png_set_read_fn(png, &src, Read);
  // Bounds both sides before anything is sized from them, which also keeps the int casts below in
  // range.
  png_set_user_limits(png, kDibMaxPluginSide, kDibMaxPluginSide);
  png_read_info(png, pi);
  const int type = png_get_color_type(png, pi);
  const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
  png_set_strip_16(png);
  // Puts each 1, 2 or 4-bit palette index in a byte of its own, to match the 8-bit depth declared
  // below.
  png_set_packing(png);
  if (!indexed) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, pi);
  const int w = static_cast<int>(png_get_image_width(png, pi)), h = static_cast<int>(png_get_image_height(png, pi));
  const int depth = indexed ? 8 : 24;
  // libpng's rows are unpadded: 5 pixels of 24 bits fill 15 bytes of a 16-byte stored row, and
  // calloc leaves the last byte zero.
  if (png_get_rowbytes(png, pi) != static_cast<size_t>(w) * (indexed ? 1 : 3)) png_error(png, "unexpected layout");
  const size_t row = static_cast<size_t>(DibRowBytes(w, depth));
  rows = static_cast<uint8_t*>(std::calloc(row, static_cast<size_t>(h)));
  row_ptrs = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * static_cast<size_t>(h)));
  if (rows == nullptr || row_ptrs == nullptr || !MakeDibInfo(w, h, depth, indexed ? 256 : 0, info))
    png_error(png, "no memory");
  for (int y = 0; y < h; ++y) row_ptrs[y] = rows + row * static_cast<size_t>(h - 1 - y);  // bottom row first
  png_read_image(png, row_ptrs);
  if (indexed) {
    png_colorp pal = nullptr;
    int n = 0;
    if (png_get_PLTE(png, pi, &pal, &n) & PNG_INFO_PLTE) {
      auto* table = static_cast<uint8_t*>(info->data) + 40;
      // Entries are blue, green, red and a zero byte; those past the file's palette stay black.
      for (int i = 0; i < n && i < 256; ++i) {
        table[4 * i] = pal[i].blue;
        table[4 * i + 1] = pal[i].green;
        table[4 * i + 2] = pal[i].red;
      }
    }
  }
  std::free(row_ptrs);
  *bits = {rows, row * static_cast<size_t>(h)};
  png_destroy_read_struct(&png, &pi, nullptr);
  return QELBO_PLUGIN_OK;
}
