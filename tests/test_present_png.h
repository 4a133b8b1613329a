// Reading PNG files back in tests: 8-bit RGB or RGBA, as rows of blue,
// green, red so that they compare with the engine's pictures.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;  // top-down, width * 3 bytes a row
  uint32_t At(int x, int y) const {
    const uint8_t* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
    return p[0] | (p[1] << 8) | (p[2] << 16);  // 0x00RRGGBB
  }
};

inline bool ReadPng(const std::string& path, PngPicture* out, std::string* why) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    *why = path + ": " + img.message;
    return false;
  }
  img.format = PNG_FORMAT_BGR;
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->bgr.assign(PNG_IMAGE_SIZE(img), 0);
  if (!png_image_finish_read(&img, nullptr, out->bgr.data(), 0, nullptr)) {
    *why = path + ": " + img.message;
    png_image_free(&img);
    return false;
  }
  return true;
}
