/*
 * Converts a blue-green-red picture to an 8-bit RGB PNG, holding just one converted row besides
 * the caller's picture. Failures fill `why` and return false, and those after the file is opened
 * close it first. A write that fails midway leaves the partial file at the path.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WritePng(const std::string& path, const uint8_t* bgr, int width, int height, int stride, std::string* why) {
  if (width <= 0 || height <= 0 || !bgr) {
    *why = "empty picture";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *why = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    *why = "no memory for the PNG writer";
    return false;
  }
  // Made before setjmp, so a jump back from libpng finds it alive and the return frees it.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // libpng reports errors by longjmp; nothing here needs unwinding but the
  // file and the writer.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    *why = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = bgr + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // Stored 10, 20, 30 (blue, green, red) goes out as 30, 20, 10.
      row[3 * x] = src[3 * x + 2];
      row[3 * x + 1] = src[3 * x + 1];
      row[3 * x + 2] = src[3 * x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may only reach the disk here, so a full disk can show up this late.
  if (std::fclose(f) != 0) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}
