#include "formats/stb_reader.h"

#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "formats/plugin_dib.h"

// The signatures are the ones stb_image tests, and no TGA header can start
// with any of them (the second byte of a TGA is 0 or 1), so the reader stb
// picks for the bytes is the one named here.

namespace {

bool Space(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Width, height and maximum value of a binary PGM or PPM, read as stb_image
// reads them (whitespace and comments between), each of at most five digits
// and within the plug-in limits: stb_image's own reading overflows on long
// numbers. Samples of 16 bits are refused: stb_image takes their bytes in
// the wrong order.
bool SoundPnmHeader(const uint8_t* d, size_t size) {
  size_t i = 2;
  int v[3];
  for (int& n : v) {
    for (;;) {
      while (i < size && Space(d[i])) ++i;
      if (i < size && d[i] == '#') {
        while (i < size && d[i] != '\n' && d[i] != '\r') ++i;
        continue;
      }
      break;
    }
    n = 0;
    int digits = 0;
    for (; i < size && d[i] >= '0' && d[i] <= '9'; ++i)
      if (++digits > 5)
        return false;
      else
        n = 10 * n + (d[i] - '0');
    if (digits == 0) return false;
  }
  return v[0] >= 1 && v[0] <= kDibMaxPluginSide && v[1] >= 1 && v[1] <= kDibMaxPluginSide && v[2] >= 1 && v[2] <= 255;
}

}  // namespace

const char* StbFormatOf(const uint8_t* data, size_t size) {
  auto starts = [&](const char* sig) {
    const size_t n = std::strlen(sig);
    return size >= n && std::memcmp(data, sig, n) == 0;
  };
  if (size >= 3 && data[0] == 'P' && (data[1] == '5' || data[1] == '6') && Space(data[2]))
    return SoundPnmHeader(data, size) ? "PNM" : nullptr;
  if (size >= 6 && starts("8BPS") && data[4] == 0 && data[5] == 1) return "PSD";
  if (size >= 92 && starts("\x53\x80\xF6\x34") && std::memcmp(data + 88, "PICT", 4) == 0) return "PIC";
  if (size >= 18 && starts("BM")) return "BMP";
  return nullptr;
}

bool LooksLikeTga(const uint8_t* data, size_t size) {
  if (size < 18) return false;
  const int map = data[1], type = data[2], entry = data[7], bpp = data[16];
  const int w = data[12] | data[13] << 8, h = data[14] | data[15] << 8;
  if (w < 1 || h < 1) return false;
  auto in = [](int v, std::initializer_list<int> set) {
    for (int s : set)
      if (v == s) return true;
    return false;
  };
  if (map == 1) return in(type, {1, 9}) && in(entry, {8, 15, 16, 24, 32}) && in(bpp, {8, 16});
  return map == 0 && in(type, {2, 3, 10, 11}) && in(bpp, {8, 15, 16, 24, 32});
}

int32_t StbToDib(const uint8_t* data, size_t size, QelboBlock* info, QelboBlock* bits) {
  *info = {};
  *bits = {};
  if (data == nullptr || size == 0 || size > INT32_MAX) return QELBO_PLUGIN_BROKEN_DATA;
  const int len = static_cast<int>(size);
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return QELBO_PLUGIN_BROKEN_DATA;
  // stb_image reads zeros past the end of run-length data and fills the
  // picture its header declares: the size is bounded by the file's before
  // anything is allocated. 256 pixels a byte is more than the run lengths
  // of these formats give a real picture.
  const uint64_t pixels = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (w < 1 || h < 1 || w > kDibMaxPluginSide || h > kDibMaxPluginSide || pixels > (uint64_t{1} << 20) + 256 * size)
    return QELBO_PLUGIN_BROKEN_DATA;
  // The file's own channels: stb_image's conversion to others reads past
  // the samples of some files (16-bit PNM).
  stbi_uc* rgb = stbi_load_from_memory(data, len, &w, &h, &n, 0);
  if (rgb == nullptr) return QELBO_PLUGIN_BROKEN_DATA;
  int32_t result = QELBO_PLUGIN_BROKEN_DATA;
  if (w >= 1 && h >= 1 && w <= kDibMaxPluginSide && h <= kDibMaxPluginSide && n >= 1 && n <= 4) {
    const size_t row = static_cast<size_t>(DibRowBytes(w, 24));
    const size_t total = row * static_cast<size_t>(h);
    auto* px = static_cast<uint8_t*>(std::calloc(1, total));
    if (px != nullptr && MakeDibInfo(w, h, 24, 0, info)) {
      for (int y = 0; y < h; ++y) {
        // Grey, grey and alpha, red green blue, or those and alpha.
        const stbi_uc* src = rgb + static_cast<size_t>(y) * static_cast<size_t>(w) * static_cast<size_t>(n);
        uint8_t* dst = px + row * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, src += n) {
          const bool grey = n < 3;
          dst[3 * x] = src[grey ? 0 : 2];
          dst[3 * x + 1] = src[grey ? 0 : 1];
          dst[3 * x + 2] = src[0];
        }
      }
      *bits = {px, total};
      px = nullptr;
      result = QELBO_PLUGIN_OK;
    } else {
      result = QELBO_PLUGIN_NO_MEMORY;
    }
    std::free(px);
  }
  stbi_image_free(rgb);
  return result;
}
