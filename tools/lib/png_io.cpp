/*
 * Converts between PNG bytes in memory and Picture through libpng's simplified png_image
 * interface. Palette images travel in index and palette, other images in bgr, and the indexed flag
 * tells the encoder which to read. Failures return false with a message in why.
 */
#include "png_io.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kMaxPixels = size_t{1} << 28;

}  // namespace

bool DecodePng(const std::vector<uint8_t>& file, Picture* out, std::string* why) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) {
    *why = std::string("not a readable PNG: ") + img.message;
    return false;
  }
  // Checked before the pixel buffers are allocated, since the header alone sets their size. 16384
  // x 16384 is exactly the limit and passes. No finish call follows here, so the image must be
  // freed by hand.
  if (static_cast<size_t>(img.width) * img.height > kMaxPixels) {
    png_image_free(&img);
    *why = "PNG too large";
    return false;
  }
  Picture p;
  p.width = static_cast<int32_t>(img.width);
  p.height = static_cast<int32_t>(img.height);
  if (img.format & PNG_FORMAT_FLAG_COLORMAP) {
    img.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<uint8_t> map(3 * 256);
    p.indexed = true;
    p.index.resize(static_cast<size_t>(p.width) * p.height);
    if (!png_image_finish_read(&img, nullptr, p.index.data(), 0, map.data())) {
      *why = std::string("PNG read failed: ") + img.message;
      return false;
    }
    // Packs each entry as 0x00RRGGBB: map bytes 12 34 56 (hex) become 0x123456.
    for (unsigned i = 0; i < img.colormap_entries && i < 256; ++i)
      p.palette.push_back((uint32_t{map[3 * i]} << 16) | (uint32_t{map[3 * i + 1]} << 8) | map[3 * i + 2]);
  } else {
    img.format = PNG_FORMAT_BGR;
    // The resize zero-fills, and without a background colour libpng blends transparent pixels onto
    // the buffer's contents, here black.
    p.bgr.resize(static_cast<size_t>(p.width) * p.height * 3);
    if (!png_image_finish_read(&img, nullptr, p.bgr.data(), 0, nullptr)) {
      *why = std::string("PNG read failed: ") + img.message;
      return false;
    }
  }
  *out = std::move(p);
  return true;
}

bool EncodePng(const Picture& p, std::vector<uint8_t>* out, std::string* why) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(p.width);
  img.height = static_cast<png_uint_32>(p.height);
  const void* pixels = nullptr;
  std::vector<uint8_t> map;
  if (p.indexed) {
    img.format = PNG_FORMAT_RGB_COLORMAP;
    // An empty palette becomes one black entry, so only index 0 then passes the check below.
    size_t n = std::max<size_t>(p.palette.size(), 1);
    for (size_t i = 0; i < n; ++i) {
      uint32_t c = i < p.palette.size() ? p.palette[i] : 0;
      map.push_back(static_cast<uint8_t>(c >> 16));
      map.push_back(static_cast<uint8_t>(c >> 8));
      map.push_back(static_cast<uint8_t>(c));
    }
    for (uint8_t i : p.index)
      if (i >= n) {
        *why = "pixel index outside the palette";
        return false;
      }
    img.colormap_entries = static_cast<png_uint_32>(n);
    pixels = p.index.data();
  } else {
    img.format = PNG_FORMAT_BGR;
    pixels = p.bgr.data();
  }
  png_alloc_size_t size = 0;
  // With no buffer given, this pass only measures the output; the second must get the same
  // arguments.
  if (!png_image_write_get_memory_size(img, size, 0, pixels, 0, map.empty() ? nullptr : map.data())) {
    *why = std::string("PNG write failed: ") + img.message;
    return false;
  }
  out->resize(size);
  if (!png_image_write_to_memory(&img, out->data(), &size, 0, pixels, 0, map.empty() ? nullptr : map.data())) {
    *why = std::string("PNG write failed: ") + img.message;
    return false;
  }
  // The write call sets size to the bytes actually written.
  out->resize(size);
  return true;
}
