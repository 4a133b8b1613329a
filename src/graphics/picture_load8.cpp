// The loads of 8-bit windows: 8-bit BMP, Grph256 and Grph16, written as
// palette indices, and the picture's palette sent where the script asks.
#include <vector>

#include "formats/bmp.h"
#include "formats/grph.h"
#include "graphics/palette.h"
#include "graphics/picture_load.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/operands.h"
#include "storage/load_file.h"

namespace {

constexpr int kWarnOk = kBoxOk | kBoxIconWarning;

const char* What(Picture8Kind k) { return k == Picture8Kind::kGrph16 ? "load_grph16" : "load_grph256"; }

// Entry i goes to index (offset + i) modulo 256, defined entries only.
// Variables hold COLORREFs (red low) and keep their fourth byte.
bool StorePalette(Engine& e, const PicturePalette& p, const Picture8Load& a, uint8_t offset) {
  // In kPaletteToVarsFromBase mode, subtracting the offset cancels the one inside index, so entry
  // i lands on palette_var + i. With palette_var 100 and offset 16, entry 0 has index 16 and goes
  // to variable 84 + 16 = 100. An index that wraps lands below palette_var: entry 250 has index 10
  // and goes to 94.
  int32_t mode = a.palette_mode;
  if (mode == kPaletteNowhere) return true;
  bool to_vars = mode == kPaletteToVars || mode == kPaletteToVarsFromBase;
  int64_t base = a.palette_var;
  if (mode == kPaletteToVarsFromBase) base -= offset;
  for (int i = 0; i < p.count && i < 256; ++i) {
    if (!p.defined[i]) continue;
    uint8_t index = static_cast<uint8_t>(offset + i);
    if (!to_vars) {
      SetPaletteEntry(e, index, p.rgb[i]);
      continue;
    }
    int64_t v = base + index;
    int32_t old = GetVar(e, v);
    // The old value is needed for its top byte, so a faulting read ends the load before this entry
    // is written. Entries already stored stay stored.
    if (e.script.exec.fault) return false;
    SetVar(e, v, static_cast<int32_t>((static_cast<uint32_t>(old) & 0xff000000u) | SwapRedBlue(p.rgb[i])));
  }
  if (to_vars) return true;
  // The level is applied only after the whole palette is in place. Any mode other than the named
  // ones also comes here and is applied like a normal load.
  ApplyPaletteLevel(e);
  if (mode != kPaletteStoreOnly) ApplyPalette(e);
  return true;
}

// s may be null, in which case only the palette is delivered. Every rejected bitmap returns before
// the surface or the palette is touched.
bool LoadBmp8(Engine& e, const char* name, std::span<const uint8_t> file, Surface* s, const Picture8Load& a) {
  Dib d;
  switch (ReadBmpFile(file, DibUse::kIndexed8, &d)) {
    case DibCheck::kOk:
      break;
    case DibCheck::kBadPlanes:
      ErrorBox(e, ".bmp file が 1plane 以外です", kWarnOk);
      return false;
    case DibCheck::kBadDepth:
      ErrorBox(e, ".bmp file が 8bit color 以外です", kWarnOk);
      return false;
    case DibCheck::kCompressed:
      ErrorBox(e, ".bmp file が 圧縮されています", kWarnOk);
      return false;
    case DibCheck::kDamaged:
      LogWrite(e.log, LogLevel::kWarn, "%s: %s is damaged (its header does not fit the file)", What(a.kind),
               Cp932ToUtf8(name).c_str());
      ErrorBox2(e, name, " の画像が壊れています", kWarnOk);
      return false;
  }
  // The key, placement, position and offset in a play no part for a bitmap. The palette is stored
  // from index 0 too, which makes the two variable modes equal here.
  if (s) DrawDibIndices(d, DrawTarget{s->pixels.get(), s->width, s->height, s->stride, 8});
  PicturePalette p;
  DibPalette(d, &p);
  return StorePalette(e, p, a, 0);
}

}  // namespace

bool LoadPicture8(Engine& e, const char* name, const Picture8Load& a) {
  std::vector<uint8_t> file;
  if (!LoadFile(e, name, file, 2)) return false;
  Surface* s = WinSurface(e, a.win);
  if (!s || !s->pixels || s->depth != 8) {
    // A missing or non-8-bit surface isn't a failure: the file is still checked and its palette
    // still goes where the script asked.
    LogWrite(e.log, LogLevel::kWarn, "%s: window %d has no 8-bit surface; %s not drawn", What(a.kind), a.win, name);
    s = nullptr;
  }
  // Only Grph256 loads look for a bitmap; a Grph16 load reads the file by its own header whatever
  // its first bytes are.
  if (a.kind == Picture8Kind::kGrph256 && LooksLikeBmp(file)) return LoadBmp8(e, name, file, s, a);

  GrphHeader h;
  bool g16 = a.kind == Picture8Kind::kGrph16;
  // The header is read even with nothing to draw on, because the palette stored at the end comes
  // from it.
  if (!(g16 ? ReadGrph16Header(file, &h) : ReadGrph256Header(file, &h))) {
    LogWrite(e.log, LogLevel::kWarn, "%s: %s is shorter than its header", What(a.kind), Cp932ToUtf8(name).c_str());
    ErrorBox2(e, name, " の画像が壊れています", kWarnOk);
    return false;
  }
  if (s) {
    int32_t x = a.x, y = a.y;
    PlaceGrph(a.placement, h, &x, &y);
    DrawTarget t{s->pixels.get(), s->width, s->height, s->stride, 8};
    PixelRect r;
    GrphStatus st = g16 ? DrawGrph16(file, h, t, x, y, Grph16Transparent(a.key, h), a.offset, &r)
                        : DrawGrph256(file, h, t, x, y, Grph256Transparent(a.key, h, a.offset), a.offset, &r);
    // Truncated data is only logged, so the palette is still stored and the load can succeed.
    if (st == GrphStatus::kTruncated)
      LogWrite(e.log, LogLevel::kWarn, "%s: %s: the picture data ends early; the rest is left as it was", What(a.kind),
               name);
  }
  return StorePalette(e, h.palette, a, a.offset);
}
