/*
 * Decodes a GIF held in memory through giflib and lays its first image out as a bitmap in two
 * blocks, header with colour table and pixel rows. GifToDib checks the signature, lets giflib pull
 * bytes through Read, then paints the image over a background-filled screen. The blocks are filled
 * only once the whole file has been decoded.
 */
#include "formats/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/plugin_dib.h"

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// giflib's input function: never more than the data holds.
int Read(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  // A negative request counts as 0, and near the end the count returned is smaller than n.
  const size_t k = std::min(static_cast<size_t>(n < 0 ? 0 : n), s->size - s->pos);
  std::memcpy(out, s->data + s->pos, k);
  s->pos += k;
  return static_cast<int>(k);
}

}  // namespace

bool LooksLikeGif(const uint8_t* data, size_t size) {
  return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

int32_t GifToDib(const uint8_t* data, size_t size, QelboBlock* info, QelboBlock* bits) {
  *info = {};
  *bits = {};
  if (!LooksLikeGif(data, size)) return QELBO_PLUGIN_UNKNOWN_FORMAT;
  // giflib keeps a pointer to src, so it must live until DGifCloseFile.
  Source src{data, size, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&src, Read, &err);
  if (gif == nullptr) return QELBO_PLUGIN_BROKEN_DATA;
  int32_t result = QELBO_PLUGIN_BROKEN_DATA;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& im = gif->SavedImages[0];
    const GifImageDesc& d = im.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    int w = gif->SWidth, h = gif->SHeight;
    // A logical screen with an unusable size is replaced by the image's own size, which is checked
    // again below.
    if (w <= 0 || h <= 0 || w > kDibMaxPluginSide || h > kDibMaxPluginSide) {
      w = d.Width;
      h = d.Height;
    }
    if (map != nullptr && im.RasterBits != nullptr && w > 0 && h > 0 && w <= kDibMaxPluginSide &&
        h <= kDibMaxPluginSide && d.Width > 0 && d.Height > 0) {
      const size_t row = static_cast<size_t>(DibRowBytes(w, 8));
      auto* px = static_cast<uint8_t*>(std::malloc(row * static_cast<size_t>(h)));
      if (px != nullptr && MakeDibInfo(w, h, 8, 256, info)) {
        std::memset(px, gif->SBackGroundColor, row * static_cast<size_t>(h));
        // The image's part that lies on the screen.
        for (int y = std::max(0, -d.Top); y < d.Height && d.Top + y < h; ++y) {
          // Rows are stored bottom-up: with h = 10, screen row 0 goes to stored row 9.
          uint8_t* dst = px + row * static_cast<size_t>(h - 1 - (d.Top + y));
          for (int x = std::max(0, -d.Left); x < d.Width && d.Left + x < w; ++x)
            dst[d.Left + x] = im.RasterBits[static_cast<size_t>(y) * d.Width + x];
        }
        // The colour table follows the 40-byte header, four bytes an entry in blue, green, red
        // order.
        auto* table = static_cast<uint8_t*>(info->data) + 40;
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
          table[4 * i] = map->Colors[i].Blue;
          table[4 * i + 1] = map->Colors[i].Green;
          table[4 * i + 2] = map->Colors[i].Red;
        }
        *bits = {px, row * static_cast<size_t>(h)};
        // The pixels now belong to *bits; clearing px turns the free below into a no-op.
        px = nullptr;
        result = QELBO_PLUGIN_OK;
      } else {
        result = QELBO_PLUGIN_NO_MEMORY;
      }
      std::free(px);
    }
  }
  DGifCloseFile(gif, &err);
  return result;
}
