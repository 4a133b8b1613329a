// Draws the demo's scenery as PNG files, which the build converts into the
// engine's picture formats: the sky of scene 1 (indexed, for the 8-bit main
// window), the checkerboard and the diamond of scene 2 (true colour).
//   demo_scenery OUTDIR
#include <cstdio>
#include <string>
#include <vector>

#include "host_files.h"
#include "png_io.h"

namespace {

void Fill(Picture& p, int x, int y, int w, int h, uint32_t rgb) {
  for (int r = y; r < y + h && r < p.height; ++r)
    for (int c = x; c < x + w && c < p.width; ++c) {
      uint8_t* d = &p.bgr[(static_cast<size_t>(r) * p.width + c) * 3];
      d[0] = static_cast<uint8_t>(rgb);
      d[1] = static_cast<uint8_t>(rgb >> 8);
      d[2] = static_cast<uint8_t>(rgb >> 16);
    }
}

Picture TrueColour(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.bgr.assign(static_cast<size_t>(w) * h * 3, 0);
  return p;
}

// Bands from deep blue at the top to the warm horizon, and the ground.
Picture Sky() {
  Picture p;
  p.width = 640;
  p.height = 480;
  p.indexed = true;
  p.palette.assign(256, 0);
  for (int k = 0; k < 64; ++k) {
    p.palette[16 + k] = static_cast<uint32_t>(k * 2 << 16 | k * 3 << 8 | (64 + k * 3));
    p.palette[80 + k] = static_cast<uint32_t>(255 << 16 | (64 + k * 3) << 8 | k * 2);
  }
  p.palette[201] = 0x101018;
  p.index.assign(640 * 480, 0);
  auto band = [&](int y, int h, int index) {
    for (int r = y; r < y + h; ++r)
      for (int c = 0; c < 640; ++c) p.index[r * 640 + c] = static_cast<uint8_t>(index);
  };
  for (int k = 0; k < 40; ++k) band(k * 8, 8, 16 + k * 63 / 39);
  for (int k = 0; k < 20; ++k) band(320 + k * 8, 8, 80 + k * 3);
  band(440, 40, 201);
  return p;
}

Picture Checkerboard() {
  Picture p = TrueColour(240, 180);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) Fill(p, c * 30, r * 30, 30, 30, (r + c) % 2 == 0 ? 0xE0C040 : 0x102040);
  return p;
}

// An orange diamond on magenta, the colour the copies leave out.
Picture Diamond() {
  Picture p = TrueColour(240, 180);
  Fill(p, 0, 0, 240, 180, 0xFF00FF);
  for (int k = 0; k < 90; ++k) {
    Fill(p, 120 - k, k, k * 2, 1, 0xFF8000);
    Fill(p, 120 - k, 179 - k, k * 2, 1, 0xFF8000);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_scenery OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::pair<const char*, Picture> pictures[] = {
      {"sky.png", Sky()}, {"checker.png", Checkerboard()}, {"diamond.png", Diamond()}};
  for (const auto& [name, picture] : pictures) {
    std::vector<uint8_t> png;
    std::string why;
    if (!EncodePng(picture, &png, &why) || !WriteHostFile(dir + "/" + name, png, &why)) {
      std::fprintf(stderr, "demo_scenery: %s: %s\n", name, why.c_str());
      return 1;
    }
  }
  return 0;
}
