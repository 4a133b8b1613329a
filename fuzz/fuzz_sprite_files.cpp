// load_sprite's two files: a sprite memory with a few captures is saved
// into its header and data bytes, the input changes some of them (or
// replaces them), and the loaded memory is drawn entry by entry into
// windows of both depths. A refused file must leave the memory as it was;
// nothing may crash or touch memory outside a surface or the bank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/sprite_bank.h"
#include "graphics/sprite_files.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"

namespace {

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t Word() { return Byte() | (Byte() << 8) | (Byte() << 16) | (uint32_t{Byte()} << 24); }
};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessHost host;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  auto& vars = e.script.vars.table;
  vars.assign(1100, 0);
  vars[1000] = vars[1003] = 256;
  InitWindowTable(e);
  InitPalette(e);
  ResetBlitState(e);
  CreateMainSurface(e, 64, 48);
  create_window(e, 1, 0, 0, 0, 0, 30, 20, 0, 0);
  create_window(e, 2, 0, 0, 0, 0, 30, 20, 0, 0);
  CreateDIB(e, 2, e.graphics.palette.current, 24);
  for (int n = 1; n <= 2; ++n) {
    Surface& s = *e.graphics.windows[n].surface;
    for (size_t i = 0; i < s.size; ++i) s.pixels[i] = static_cast<uint8_t>(i * 7 % 5 ? i : 0);
  }
  Input in{data, size};
  const uint32_t capacity = 200 + in.Byte() * 8;
  if (!SpriteAlloc(e, static_cast<int32_t>(capacity))) return 0;
  GetSprite08(e, 1, 0, 0, 1, 1, 9, 6);
  GetSprite24(e, 2, 1, -1, 3, 2, 4, 3);
  GetSprite08(e, 1, 3, -1, 20, 10, 5, 5);
  SpriteBank& b = e.graphics.sprites.sprites;

  // The files as save_sprite writes them, at a block address of the input's.
  uint8_t header[kSpriteFileHeaderBytes];
  const uint32_t base = in.Byte() & 1 ? in.Word() : 0;
  Put32(header, b.count);
  Put32(header + 4, b.used);
  Put32(header + 8, b.capacity);
  Put32(header + 12, base);
  std::vector<uint8_t> file(b.block.get(), b.block.get() + b.used);
  for (uint32_t i = 0; i < b.count && (i + 1) * kBankEntryBytes <= file.size(); ++i) {
    uint8_t* rec = file.data() + i * kBankEntryBytes + 16;
    uint32_t off = rec[0] | (rec[1] << 8) | (rec[2] << 16) | (uint32_t{rec[3]} << 24);
    Put32(rec, off + base);
  }
  switch (in.Byte() % 3) {
    case 0:  // a few bytes of either file changed
      for (int k = in.Byte() % 8; k >= 0; --k) {
        const uint32_t at = in.Word();
        if (in.Byte() & 1)
          header[at % kSpriteFileHeaderBytes] = in.Byte();
        else if (!file.empty())
          file[at % file.size()] = in.Byte();
      }
      break;
    case 1:  // the data file cut or grown
      file.resize(in.Word() % (capacity + 64));
      break;
    default:  // the rest of the input as the data file
      for (int i = 0; i < 16; ++i) header[i] = in.Byte();
      file.assign(in.p, in.p + in.n);
      in.n = 0;
      break;
  }
  const std::vector<uint8_t> before(b.block.get(), b.block.get() + b.capacity);
  const uint32_t count = b.count, used = b.used;
  if (ApplySpriteFiles(b, header, file) != SpriteLoad::kOk &&
      (b.count != count || b.used != used || std::memcmp(before.data(), b.block.get(), b.capacity) != 0))
    std::abort();  // a refused file changed the memory
  for (int32_t n = 0; n < 5; ++n) {
    PutSprite08(e, n, 1, n * 3 - 4, n * 2 - 3, 0);
    PutSprite08(e, n, 2, 10 - n * 4, 5, 0);
    PutSprite24(e, n, 2, n * 5 - 6, 15 - n * 3, 0);
  }
  ReleaseWindows(e);
  return 0;
}
