// The sources of loadgrph with decoders of their own: JPEG through the
// engine's decoder, every other format through the picture plug-ins. Both
// draw through DrawDibToSurface.
#include <span>
#include <vector>

#include "formats/jpeg.h"
#include "graphics/picture_load.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "storage/load_file.h"
#include "storage/plugins.h"

namespace {
constexpr int kLoadRaw = 2;  // LoadFile: never LZSS-decoded
}  // namespace

bool LoadJpeg(Engine& e, const char* name, int win, int32_t key, int32_t x, int32_t y, int32_t* width,
              int32_t* height) {
  std::vector<uint8_t> file;
  if (!LoadFile(e, name, file, kLoadRaw)) return false;
  JpegBitmap bm;
  const int r = JpegDecode(file, &bm);
  if (r != kJpegOk) {
    // The load fails without a box of its own; the log says why.
    LogWrite(e.log, LogLevel::kWarn, "loadgrph: %s: %s (%d)", Cp932ToUtf8(name).c_str(),
             r == kJpegNotBaseline ? "not a baseline JPEG"
             : r == kJpegNoMemory  ? "out of memory"
                                   : "damaged JPEG",
             r);
    return false;
  }
  const std::span<const uint8_t> info(bm.Header(), kJpegInfoHeaderSize);
  const std::span<const uint8_t> bits(bm.Bits(), bm.stride * static_cast<size_t>(bm.height));
  return DrawDibToSurface(e, name, info, bits, win, key, x, y, width, height);
}

// The placement operand has no effect on plug-in pictures.
bool LoadViaPlugin(Engine& e, const char* name, int win, int32_t key, int32_t, int32_t x, int32_t y, int32_t* width,
                   int32_t* height) {
  PluginPicture p;
  if (!LoadPluginPicture(e, name, &p)) return false;
  return DrawDibToSurface(e, name, p.Info(), p.Bits(), win, key, x, y, width, height);
}
