// Pictures for the JPEG tests: synthetic PPM/PGM images encoded by the
// outside encoder (cjpeg), and hand-built streams for what no encoder writes.
#pragma once

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jpeg_fixture {

using Bytes = std::vector<uint8_t>;

// Smooth gradients with a little texture and a hard edge, so that every
// coefficient band is used. Grey gives a PGM.
inline Bytes SyntheticPnm(int w, int h, bool grey, uint32_t seed = 1) {
  std::string head = (grey ? "P5\n" : "P6\n") + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  Bytes b(head.begin(), head.end());
  uint32_t s = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      const int n = static_cast<int>(s >> 28) - 8;
      const int edge = (x > w / 2 && y < h / 3) ? 90 : 0;
      const int r = 128 + static_cast<int>(90 * std::sin(x * 0.11)) + n + edge;
      const int g = 128 + static_cast<int>(90 * std::cos(y * 0.07 + x * 0.03)) + n;
      const int bl = (x * 3 + y * 5) % 256;
      auto clip = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
      if (grey) {
        b.push_back(clip((r + g + bl) / 3));
      } else {
        b.push_back(clip(r));
        b.push_back(clip(g));
        b.push_back(clip(bl));
      }
    }
  return b;
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool HaveCjpeg() { return std::system("cjpeg -version >/dev/null 2>&1") == 0; }

// cjpeg with the given options; empty when it fails.
inline Bytes Cjpeg(const Bytes& pnm, const std::string& options) {
  char dir[] = "/tmp/qelbo-jpeg-XXXXXX";
  if (mkdtemp(dir) == nullptr) return {};
  const std::string in = std::string(dir) + "/in.pnm", out = std::string(dir) + "/out.jpg";
  {
    std::ofstream f(in, std::ios::binary);
    f.write(reinterpret_cast<const char*>(pnm.data()), static_cast<std::streamsize>(pnm.size()));
  }
  const std::string cmd = "cjpeg " + options + " -outfile " + out + " " + in + " 2>/dev/null";
  Bytes result;
  if (std::system(cmd.c_str()) == 0) result = ReadFile(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  rmdir(dir);
  return result;
}

// Hand-built baseline files: segments appended in order, then scan bits.
struct JpegBuilder {
  Bytes b{0xFF, 0xD8};

  void Segment(uint8_t code, const Bytes& body) {
    const size_t len = body.size() + 2;
    b.insert(b.end(), {0xFF, code, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)});
    b.insert(b.end(), body.begin(), body.end());
  }
  void Dqt8(uint8_t id, uint8_t value) {
    Bytes body{id};
    body.insert(body.end(), 64, value);
    Segment(0xDB, body);
  }
  void Dqt16(uint8_t id, uint16_t value) {
    Bytes body{static_cast<uint8_t>(0x10 | id)};
    for (int i = 0; i < 64; ++i)
      body.insert(body.end(), {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    Segment(0xDB, body);
  }
  // counts[i] codes of length i + 1.
  void Dht(uint8_t class_id, std::vector<uint8_t> counts, const Bytes& symbols) {
    counts.resize(16, 0);
    Bytes body{class_id};
    body.insert(body.end(), counts.begin(), counts.end());
    body.insert(body.end(), symbols.begin(), symbols.end());
    Segment(0xC4, body);
  }
  // Components as (id, HV, Tq).
  void Sof(int w, int h, const std::vector<std::array<uint8_t, 3>>& comps, uint8_t code = 0xC0) {
    Bytes body{8,
               static_cast<uint8_t>(h >> 8),
               static_cast<uint8_t>(h),
               static_cast<uint8_t>(w >> 8),
               static_cast<uint8_t>(w),
               static_cast<uint8_t>(comps.size())};
    for (auto& c : comps) body.insert(body.end(), c.begin(), c.end());
    Segment(code, body);
  }
  // Components as (id, TdTa).
  void Sos(const std::vector<std::array<uint8_t, 2>>& comps) {
    Bytes body{static_cast<uint8_t>(comps.size())};
    for (auto& c : comps) body.insert(body.end(), c.begin(), c.end());
    body.insert(body.end(), {0, 63, 0});
    Segment(0xDA, body);
  }
  // Scan bits given as a string of '0' and '1', padded with ones and stuffed.
  void Bits(const std::string& bits) {
    uint32_t acc = 0;
    int n = 0;
    auto put = [&](uint8_t v) {
      b.push_back(v);
      if (v == 0xFF) b.push_back(0x00);
    };
    for (char c : bits) {
      acc = acc << 1 | (c == '1');
      if (++n == 8) {
        put(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
      }
    }
    if (n > 0) put(static_cast<uint8_t>(acc << (8 - n) | ((1u << (8 - n)) - 1)));
  }
  void Eoi() { b.insert(b.end(), {0xFF, 0xD9}); }
};

}  // namespace jpeg_fixture
