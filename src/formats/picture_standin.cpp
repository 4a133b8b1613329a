#include "formats/picture_standin.h"

#include <SDL_image.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <span>

#include "formats/gif_reader.h"
#include "formats/jpeg.h"
#include "formats/plugin_dib.h"
#include "formats/png_reader.h"
#include "formats/stb_reader.h"

// libpng reads PNG, giflib GIF, SDL2_image TIFF, WebP and PCX, stb_image TGA, PNM, PSD, PIC and BMP;
// SDL itself is used only for its surfaces and memory streams, which need no initialisation.

namespace {

struct Format {
  const char* type;  // IMG_LoadTyped_RW's name
  int (*is)(SDL_RWops*);
};

// The formats SDL2_image reads through a well-kept library of their own;
// of its built-in readers only PCX, behind the checks below (TGA, PNM, QOI,
// LBM and ICO hang or crash on damaged files).
constexpr Format kFormats[] = {{"TIF", IMG_isTIF}, {"WEBP", IMG_isWEBP}, {"JPG", IMG_isJPG}};

// PCX goes to SDL2_image's reader only with a header it handles safely:
// a layout it reads, sides within the plug-in limit, rows long enough for
// the width (it reads a whole width from each plane's row), and no more
// pixels than the run lengths of the file can give (it fills a declared
// picture from any data it is given). `whole`: the bytes are the whole
// file, not its first 2048.
bool SoundPcx(const uint8_t* d, size_t size, bool whole) {
  if (size < 128 || d[0] != 0x0A || (d[1] != 0 && (d[1] < 2 || d[1] > 5)) || d[2] > 1) return false;
  const int bpp = d[3], planes = d[65];
  if (!((bpp == 1 && planes >= 1 && planes <= 4) || (bpp == 8 && (planes == 1 || planes == 3)))) return false;
  // Signed, as SDL2_image reads them.
  auto le16 = [&](int at) { return static_cast<int>(static_cast<int16_t>(d[at] | d[at + 1] << 8)); };
  const int w = le16(8) - le16(4) + 1, h = le16(10) - le16(6) + 1, bpl = le16(66);
  if (w < 1 || h < 1 || w > kDibMaxPluginSide || h > kDibMaxPluginSide || bpl < (w * bpp + 7) / 8) return false;
  return !whole || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) <= (uint64_t{1} << 20) + 256 * uint64_t{size};
}

// The format by its signature; each test reads the buffer from its start.
const char* FormatOf(const uint8_t* data, size_t size, bool whole) {
  if (LooksLikePng(data, size)) return "PNG";
  if (LooksLikeGif(data, size)) return "GIF";
  if (SoundPcx(data, size, whole)) return "PCX";
  for (const Format& f : kFormats) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) return nullptr;
    const bool yes = f.is(rw) != 0;
    SDL_RWclose(rw);
    if (yes) return f.type;
  }
  return StbFormatOf(data, size);
}

bool IsStbFormat(const char* type) {
  for (const char* t : {"PNM", "PSD", "PIC", "BMP", "TGA"})
    if (std::strcmp(type, t) == 0) return true;
  return false;
}

bool EndsWithTga(const char* name) {
  const size_t n = name != nullptr ? std::strlen(name) : 0;
  return n >= 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 't' &&
         std::tolower(static_cast<unsigned char>(name[n - 2])) == 'g' &&
         std::tolower(static_cast<unsigned char>(name[n - 1])) == 'a';
}

// A decoded surface as a bottom-up DIB: 8 bits with its palette when it is
// indexed 8-bit, 24 bits otherwise.
int32_t SurfaceToDib(SDL_Surface* s, QelboBlock* info, QelboBlock* bits) {
  if (s->w < 1 || s->h < 1 || s->w > kJpegMaxDimension || s->h > kJpegMaxDimension) return QELBO_PLUGIN_BROKEN_DATA;
  const bool indexed = s->format->format == SDL_PIXELFORMAT_INDEX8 && s->format->palette != nullptr;
  SDL_Surface* src = indexed ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGR24, 0);
  if (src == nullptr) return QELBO_PLUGIN_NO_MEMORY;
  const int depth = indexed ? 8 : 24;
  const uint64_t row = DibRowBytes(src->w, depth);
  const size_t size = static_cast<size_t>(row) * static_cast<size_t>(src->h);
  int32_t result = QELBO_PLUGIN_NO_MEMORY;
  auto* px = static_cast<uint8_t*>(std::calloc(1, size));
  if (px != nullptr && MakeDibInfo(src->w, src->h, depth, indexed ? 256 : 0, info)) {
    if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
    const size_t used = static_cast<size_t>(src->w) * (indexed ? 1 : 3);
    for (int y = 0; y < src->h; ++y)
      std::memcpy(px + row * static_cast<uint64_t>(src->h - 1 - y),
                  static_cast<const uint8_t*>(src->pixels) + y * src->pitch, used);
    if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
    if (indexed) {
      auto* table = static_cast<uint8_t*>(info->data) + 40;
      const SDL_Palette* pal = src->format->palette;
      for (int i = 0; i < pal->ncolors && i < 256; ++i) {
        table[4 * i] = pal->colors[i].b;
        table[4 * i + 1] = pal->colors[i].g;
        table[4 * i + 2] = pal->colors[i].r;
      }
    }
    bits->data = px;
    bits->size = size;
    px = nullptr;
    result = QELBO_PLUGIN_OK;
  }
  std::free(px);
  if (src != s) SDL_FreeSurface(src);
  return result;
}

int32_t Decode(const uint8_t* file, int64_t length, QelboBlock* info, QelboBlock* bits) {
  *info = {};
  *bits = {};
  if (file == nullptr || length <= 0 || length > INT32_MAX) return QELBO_PLUGIN_BROKEN_DATA;
  const size_t size = static_cast<size_t>(length);
  const char* type = FormatOf(file, size, true);
  // GetPicture has no name: a TGA is what is left when its header is sound.
  if (type == nullptr && LooksLikeTga(file, size)) type = "TGA";
  if (type != nullptr && IsStbFormat(type)) return StbToDib(file, size, info, bits);
  // PNG and GIF through their own libraries: SDL2_image's PNG reader
  // ignores short reads and its GIF reader is not safe on damaged files.
  if (type != nullptr && std::strcmp(type, "PNG") == 0) return PngToDib(file, size, info, bits);
  if (type != nullptr && std::strcmp(type, "GIF") == 0) return GifToDib(file, size, info, bits);
  if (type != nullptr && std::strcmp(type, "JPG") == 0) {
    // The engine's own JPEG arithmetic, as for .jpg files; SDL2_image only
    // for what it refuses (progressive and the like).
    JpegBitmap bm;
    if (JpegDecode(std::span<const uint8_t>(file, size), &bm) == kJpegOk) {
      const size_t rows = bm.stride * static_cast<size_t>(bm.height);
      auto* px = static_cast<uint8_t*>(std::malloc(rows));
      if (px == nullptr || !MakeDibInfo(bm.width, bm.height, 24, 0, info)) {
        std::free(px);
        return QELBO_PLUGIN_NO_MEMORY;
      }
      std::memcpy(px, bm.Bits(), rows);
      *bits = {px, rows};
      return QELBO_PLUGIN_OK;
    }
  }
  SDL_RWops* rw = SDL_RWFromConstMem(file, static_cast<int>(size));
  if (rw == nullptr) return QELBO_PLUGIN_NO_MEMORY;
  if (type == nullptr) {
    SDL_RWclose(rw);
    return QELBO_PLUGIN_UNKNOWN_FORMAT;
  }
  SDL_Surface* s = IMG_LoadTyped_RW(rw, 1, type);
  if (s == nullptr) return QELBO_PLUGIN_BROKEN_DATA;
  const int32_t r = SurfaceToDib(s, info, bits);
  SDL_FreeSurface(s);
  if (r != QELBO_PLUGIN_OK) {
    std::free(info->data);
    *info = {};
  }
  return r;
}

}  // namespace

const char* StandinFormat(const char* file_name, const uint8_t* head) {
  if (head == nullptr) return nullptr;
  if (const char* type = FormatOf(head, QELBO_PLUGIN_HEAD_SIZE, false)) return type;
  return EndsWithTga(file_name) && LooksLikeTga(head, QELBO_PLUGIN_HEAD_SIZE) ? "TGA" : nullptr;
}

int32_t StandinGetPluginInfo(int32_t info_number, char* buf, int32_t buf_len) {
  static const char* const kInfo[] = {
      "00IN", "built-in picture decoders",
      "*.png;*.gif;*.tif;*.tiff;*.webp;*.jpeg;*.jpe;*.tga;*.pgm;*.ppm;*.pnm;*.psd;*.pic;*.bmp;*.pcx", "pictures"};
  if (info_number < 0 || info_number >= 4 || buf == nullptr || buf_len <= 0) return 0;
  const size_t n = std::min(std::strlen(kInfo[info_number]), static_cast<size_t>(buf_len - 1));
  std::memcpy(buf, kInfo[info_number], n);
  buf[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t StandinIsSupported(const char* file_name, const uint8_t* head) {
  return StandinFormat(file_name, head) != nullptr ? 1 : 0;
}

int32_t StandinGetPictureInfo(const uint8_t* file, int64_t length, uint32_t flag, QelboPictureInfo* info) {
  if ((flag & 7) != QELBO_PLUGIN_MEMORY_IMAGE || info == nullptr) return QELBO_PLUGIN_NOT_IMPLEMENTED;
  QelboBlock i, b;
  const int32_t r = Decode(file, length, &i, &b);
  if (r == QELBO_PLUGIN_OK) {
    const uint8_t* h = static_cast<const uint8_t*>(i.data);
    *info = {};
    info->width = static_cast<int32_t>(h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24);
    info->height = static_cast<int32_t>(h[8] | h[9] << 8 | h[10] << 16 | static_cast<uint32_t>(h[11]) << 24);
    info->colour_depth = h[14];
  }
  std::free(i.data);
  std::free(b.data);
  return r;
}

int32_t StandinGetPicture(const uint8_t* file, int64_t length, uint32_t flag, QelboBlock* info, QelboBlock* bits,
                          QelboProgress progress, int64_t data) {
  (void)progress;
  (void)data;
  if ((flag & 7) != QELBO_PLUGIN_MEMORY_IMAGE || info == nullptr || bits == nullptr)
    return QELBO_PLUGIN_NOT_IMPLEMENTED;
  return Decode(file, length, info, bits);
}
