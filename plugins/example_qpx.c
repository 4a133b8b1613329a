/* An example native picture plug-in for a made-up format, QPX, written
   against nothing but src/formats/plugin_abi.h. Build it as NAME.spi.so and
   put it beside the game's NAME.spi (or in the player's --plugin-dir).

   QPX: "QPX1", width and height (16-bit little-endian), depth 8, 24 or 32;
   then for 8 bits a palette of 256 red, green, blue triples and one index
   per pixel, for 24 bits red, green, blue per pixel, for 32 bits red, green,
   blue, alpha per pixel; rows top to bottom. 32-bit pictures are handed
   over as 32-bit bitmaps, unconverted, as some real decoders do. */
#include <stdlib.h>
#include <string.h>

#include "formats/plugin_abi.h"

#define EXPORT __attribute__((visibility("default")))

struct QpxHeader {
  int32_t width, height, depth;
  const uint8_t* palette;
  const uint8_t* pixels;
};

static int ReadHeader(const uint8_t* p, int64_t n, struct QpxHeader* h) {
  if (p == NULL || n < 9 || memcmp(p, "QPX1", 4) != 0) return 0;
  h->width = p[4] | p[5] << 8;
  h->height = p[6] | p[7] << 8;
  h->depth = p[8];
  if (h->width == 0 || h->height == 0) return 0;
  if (h->depth != 8 && h->depth != 24 && h->depth != 32) return 0;
  h->palette = h->depth == 8 ? p + 9 : NULL;
  h->pixels = p + 9 + (h->depth == 8 ? 768 : 0);
  int64_t need = (int64_t)(h->pixels - p) + (int64_t)h->width * h->height * (h->depth / 8);
  return n >= need;
}

static void Put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

EXPORT int32_t GetPluginInfo(int32_t info_number, char* buf, int32_t buf_len) {
  static const char* const info[] = {"00IN", "QPX example plug-in", "*.qpx", "QPX pictures"};
  if (info_number < 0 || info_number > 3 || buf == NULL || buf_len <= 0) return 0;
  size_t n = strlen(info[info_number]);
  if (n > (size_t)buf_len - 1) n = (size_t)buf_len - 1;
  memcpy(buf, info[info_number], n);
  buf[n] = '\0';
  return (int32_t)n;
}

EXPORT int32_t IsSupported(const char* file_name, const uint8_t* head) {
  (void)file_name;
  return head != NULL && memcmp(head, "QPX1", 4) == 0;
}

EXPORT int32_t GetPictureInfo(const uint8_t* file, int64_t length, uint32_t flag, QelboPictureInfo* info) {
  struct QpxHeader h;
  if ((flag & 7) != QELBO_PLUGIN_MEMORY_IMAGE) return QELBO_PLUGIN_NOT_IMPLEMENTED;
  if (!ReadHeader(file, length, &h)) return QELBO_PLUGIN_UNKNOWN_FORMAT;
  memset(info, 0, sizeof(*info));
  info->width = h.width;
  info->height = h.height;
  info->colour_depth = (int16_t)h.depth;
  return QELBO_PLUGIN_OK;
}

EXPORT int32_t GetPicture(const uint8_t* file, int64_t length, uint32_t flag, QelboBlock* info, QelboBlock* bits,
                          QelboProgress progress, int64_t data) {
  struct QpxHeader h;
  (void)progress;
  (void)data;
  if ((flag & 7) != QELBO_PLUGIN_MEMORY_IMAGE) return QELBO_PLUGIN_NOT_IMPLEMENTED;
  if (!ReadHeader(file, length, &h)) return QELBO_PLUGIN_BROKEN_DATA;
  const int bpp = h.depth / 8;
  const size_t row = ((size_t)h.width * h.depth + 31) / 32 * 4;
  const size_t info_size = 40 + (h.depth == 8 ? 1024 : 0);
  uint8_t* hdr = calloc(1, info_size);
  uint8_t* px = calloc(row, (size_t)h.height);
  if (hdr == NULL || px == NULL) {
    free(hdr);
    free(px);
    return QELBO_PLUGIN_NO_MEMORY;
  }
  Put32(hdr, 40);
  Put32(hdr + 4, (uint32_t)h.width);
  Put32(hdr + 8, (uint32_t)h.height); /* positive: bottom row first */
  hdr[12] = 1;
  hdr[14] = (uint8_t)h.depth;
  Put32(hdr + 20, (uint32_t)(row * (size_t)h.height));
  if (h.depth == 8) {
    Put32(hdr + 32, 256);
    for (int i = 0; i < 256; ++i) {
      hdr[40 + 4 * i] = h.palette[3 * i + 2];
      hdr[40 + 4 * i + 1] = h.palette[3 * i + 1];
      hdr[40 + 4 * i + 2] = h.palette[3 * i];
    }
  }
  for (int32_t y = 0; y < h.height; ++y) {
    const uint8_t* src = h.pixels + (size_t)y * h.width * bpp;
    uint8_t* dst = px + (size_t)(h.height - 1 - y) * row;
    for (int32_t x = 0; x < h.width; ++x, src += bpp, dst += bpp) {
      if (bpp == 1) {
        dst[0] = src[0];
      } else {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        if (bpp == 4) dst[3] = src[3];
      }
    }
  }
  info->data = hdr;
  info->size = info_size;
  bits->data = px;
  bits->size = row * (size_t)h.height;
  return QELBO_PLUGIN_OK;
}
