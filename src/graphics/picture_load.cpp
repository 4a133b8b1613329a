/*
 * Loads a picture into a 24-bit window, choosing the loader by file extension and then telling
 * bitmaps from PT1 data by content. The wanted position is read from the shared picture state, and
 * the final position and size are left there for the caller. False means the load failed in a way
 * that ends the program; a picture that merely cannot be shown is logged or reported and counts as
 * loaded.
 */
#include "graphics/picture_load.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "formats/bmp.h"
#include "formats/pt1.h"
#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/load_file.h"

namespace {

constexpr int kWarnOk = kBoxOk | kBoxIconWarning;
constexpr int kLoadRaw = 2;  // LoadFile: never LZSS-decoded

// The target borrows the surface's pixels and is good only as long as the surface keeps them.
DrawTarget TargetOf(Surface& s) { return DrawTarget{s.pixels.get(), s.width, s.height, s.stride, s.depth}; }

// The 24-bit surface of window n, or null (logged) when there is none: an
// 8-bit window is served by the 8-bit loaders.
Surface* Surface24(Engine& e, int win, const char* name) {
  Surface* s = WinSurface(e, win);
  if (s && s->pixels && s->depth == 24) return s;
  LogWrite(e.log, LogLevel::kWarn, "loadgrph: window %d has no 24-bit surface; %s not drawn", win, name);
  return nullptr;
}

// Returns false in every case so that a caller can return it directly. The log gets the name as
// UTF-8, while the box takes it as it came.
bool DamagedPicture(Engine& e, const char* name) {
  LogWrite(e.log, LogLevel::kWarn, "picture: %s is damaged (its header does not fit the file)",
           Cp932ToUtf8(name).c_str());
  ErrorBox2(e, name, " の画像が壊れています", kWarnOk);
  return false;
}

// Shared by bitmaps from files and those handed over in memory. A failed check returns before
// width and height are written.
bool DrawCheckedDib(Engine& e, const char* name, DibCheck check, const Dib& d, int win, int32_t key, int32_t x,
                    int32_t y, int32_t* width, int32_t* height) {
  switch (check) {
    case DibCheck::kOk:
      break;
    case DibCheck::kCompressed:
      ErrorBox2(e, name, "が 圧縮されています", kWarnOk);
      return false;
    case DibCheck::kBadDepth:
    case DibCheck::kBadPlanes:
      ErrorBox2(e, name, " は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph)", kWarnOk);
      return false;
    case DibCheck::kDamaged:
      return DamagedPicture(e, name);
  }
  *width = d.width;
  *height = d.height;
  // The size is already stored, so a script can ask for a picture's dimensions even when the
  // window cannot take it.
  Surface* s = Surface24(e, win, name);
  if (!s) return true;
  PixelRect r = DrawDib(d, TargetOf(*s), x, y, key);
  PaintRect(e, win, r.x, r.y, r.w, r.h);
  return true;
}

// PT1: a rejected version is reported and the load goes on.
bool DrawPt1(Engine& e, const char* name, int win, std::span<const uint8_t> file, int32_t key, int32_t placement,
             int32_t channel_mode) {
  PictureLoadState& st = e.graphics.pictures;
  Pt1Header h;
  // A short header or a rejected version returns before the shared state is touched, so the
  // position stays as requested.
  if (!ReadPt1Header(file, &h)) {
    LogWrite(e.log, LogLevel::kWarn, "loadgrph: %s is shorter than a PT1 header; nothing drawn", name);
    return true;
  }
  if (h.version > kPt1LastVersion) {
    ErrorBox2(e, name, " の .pt1 version が違います", kWarnOk);
    return true;
  }
  // Works in place: the requested position goes in and the final one comes out, to be used for
  // drawing and by the caller.
  PlacePt1(placement, h, &st.x, &st.y);
  st.width = static_cast<int32_t>(h.width);
  st.height = static_cast<int32_t>(h.height);
  Surface* s = Surface24(e, win, name);
  if (!s) return true;
  // Only lack of memory answered with Retry goes round again; every other outcome returns.
  for (;;) {
    PixelRect r;
    Pt1Status status = DrawPt1Pixels(file, TargetOf(*s), st.x, st.y, ResolvePt1Key(key, h), channel_mode, &r);
    if (status == Pt1Status::kNoMemory) {
      if (ErrorBox2(e, name, " の memory が確保できません", kBoxRetryCancel | kBoxIconWarning) == kIdRetry) continue;
      return false;
    }
    if (status == Pt1Status::kTruncated)
      LogWrite(e.log, LogLevel::kWarn, "loadgrph: %s: the picture data ends early; the rest is left as it was", name);
    // A truncated picture is refreshed too, so the part that was decoded becomes visible.
    PaintRect(e, win, r.x, r.y, r.w, r.h);
    return true;
  }
}

}  // namespace

void PaintRect(Engine& e, int win, int32_t x, int32_t y, int32_t w, int32_t h) {
  SubWin* sw = Win(e, win);
  // A picture wholly outside the window can yield an empty rectangle, which needs no refresh.
  if (sw && IsRealWindow(*sw) && w > 0 && h > 0) RefreshRect(e, {win, {x, y, w, h}});
}

// Takes the bitmap's header and pixel bits as two separate spans instead of one file. The name
// serves only for messages.
bool DrawDibToSurface(Engine& e, const char* name, std::span<const uint8_t> info, std::span<const uint8_t> bits,
                      int win, int32_t key, int32_t x, int32_t y, int32_t* width, int32_t* height) {
  Dib d;
  DibCheck check = ReadDib(info, bits, DibUse::kTrueColour, &d);
  return DrawCheckedDib(e, name, check, d, win, key, x, y, width, height);
}

bool LoadPicture(Engine& e, const char* name, int win, int32_t key, int32_t placement, int32_t channel_mode) {
  PictureLoadState& st = e.graphics.pictures;
  // The extension from the last "."; a trail byte of CP932 is never ".".
  const char* dot = std::strrchr(name, '.');
  // A name without any extension is treated as a JPEG.
  if (!dot || strcasecmp(dot, ".jpg") == 0) return LoadJpeg(e, name, win, key, st.x, st.y, &st.width, &st.height);
  // Every extension not handled here goes to a plug-in, whatever the file holds.
  if (strcasecmp(dot, ".pt1") != 0 && strcasecmp(dot, ".bmp") != 0)
    return LoadViaPlugin(e, name, win, key, placement, st.x, st.y, &st.width, &st.height);

  std::vector<uint8_t> file;
  if (!LoadFile(e, name, file, kLoadRaw)) return false;
  // From here the content decides, not the extension: a .pt1 file that looks like a bitmap is
  // drawn as one, and a .bmp file that does not is read as PT1. Placement and channel mode matter
  // only to the PT1 branch.
  if (LooksLikeBmp(file)) {
    Dib d;
    DibCheck check = ReadBmpFile(file, DibUse::kTrueColour, &d);
    return DrawCheckedDib(e, name, check, d, win, key, st.x, st.y, &st.width, &st.height);
  }
  return DrawPt1(e, name, win, file, key, placement, channel_mode);
}
