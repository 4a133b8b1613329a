// The picture targets draw into a small surface with guard bytes before,
// after and in the padding of every row; a changed guard aborts. The first
// four input bytes choose the position, the key and the channel mode; the
// rest is the file, copied to an exact-size buffer so that a read past it
// is caught.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/draw_target.h"

struct FuzzPicture {
  static constexpr uint8_t kGuard = 0x5A;
  static constexpr int32_t kW = 37, kH = 23;
  static constexpr size_t kMargin = 32;
  int32_t x = 0, y = 0;
  uint8_t key_byte = 0, mode = 0;
  std::vector<uint8_t> file;
  std::vector<uint8_t> mem;
  int32_t bpp, stride;

  FuzzPicture(const uint8_t* data, size_t size, int32_t bits) : bpp(bits), stride(kW * (bits / 8) + 3) {
    if (size >= 4) {
      x = static_cast<int8_t>(data[0]);
      y = static_cast<int8_t>(data[1]);
      key_byte = data[2];
      mode = data[3];
      file.assign(data + 4, data + size);
    }
    mem.assign(kMargin * 2 + static_cast<size_t>(stride) * kH, kGuard);
  }
  DrawTarget Target() { return DrawTarget{mem.data() + kMargin, kW, kH, stride, bpp}; }
  void CheckGuards() const {
    size_t row = static_cast<size_t>(kW * (bpp / 8));
    for (size_t i = 0; i < mem.size(); ++i) {
      bool pixel = i >= kMargin && i < kMargin + static_cast<size_t>(stride) * kH && (i - kMargin) % stride < row;
      if (!pixel && mem[i] != kGuard) std::abort();
    }
  }
  void CheckRect(const PixelRect& r) const {
    if (r.Empty()) return;
    if (r.x < 0 || r.y < 0 || r.x + r.w > kW || r.y + r.h > kH) std::abort();
  }
};
