#include "formats/jpeg.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formats/jpeg_kernels.h"

// The file is scanned for markers up to the first SOS; the scan is then
// decoded at once. Working data (Huffman look-ups, sample planes) is
// allocated once per decode, never per block.

namespace {

constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// One Huffman table as a direct look-up of the next 16 bits of the stream:
// code length << 8 | symbol, 0 for bits that start no code.
struct HuffTable {
  uint16_t entry[65536];
};

struct QuantTable {
  bool defined = false;
  uint16_t q[64] = {};  // natural order
};

struct Component {
  int id = 0;
  int h = 1;
  int v = 1;
  int tq = 0;
  const HuffTable* dc = nullptr;
  const HuffTable* ac = nullptr;
  uint16_t qz[64] = {};  // quantisation entries in zig-zag order
  int64_t pred = 0;      // wide: a hostile stream may add differences without bound
  int64_t pred_reset = 0;
};

struct Decoder {
  std::unique_ptr<HuffTable> huff[2][4];  // [DC, AC][table number]
  QuantTable quant[4];
  bool have_frame = false;
  int width = 0;
  int height = 0;
  int ncomp = 0;
  Component comp[3];
};

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

int ReadDht(Decoder& d, const uint8_t* p, size_t n) {
  while (n > 0) {
    if (n < 17) return kJpegDamaged;
    const int tc = p[0] >> 4, th = p[0] & 15;
    if (tc > 1 || th > 3) return kJpegDamaged;
    const uint8_t* counts = p + 1;
    size_t total = 0;
    for (int i = 0; i < 16; ++i) total += counts[i];
    if (17 + total > n) return kJpegDamaged;
    const uint8_t* symbols = p + 17;
    auto& table = d.huff[tc][th];
    if (!table) {
      table.reset(new (std::nothrow) HuffTable);
      if (!table) return kJpegNoMemory;
    }
    std::memset(table->entry, 0, sizeof(table->entry));
    // Canonical codes: a length that needs more codes than remain is damaged.
    uint32_t code = 0;
    size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
      for (int i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
        if (code >= (1u << len)) return kJpegDamaged;
        const uint32_t first = code << (16 - len), last = (code + 1) << (16 - len);
        const uint16_t e = static_cast<uint16_t>(len << 8 | symbols[k]);
        std::fill(table->entry + first, table->entry + last, e);
      }
      code <<= 1;
    }
    p += 17 + total;
    n -= 17 + total;
  }
  return kJpegOk;
}

int ReadDqt(Decoder& d, const uint8_t* p, size_t n) {
  while (n > 0) {
    const int pq = p[0] >> 4, tq = p[0] & 15;
    if (pq > 1 || tq > 3) return kJpegDamaged;
    const size_t size = 1 + 64 * (pq + 1);
    if (size > n) return kJpegDamaged;
    QuantTable& t = d.quant[tq];
    for (int k = 0; k < 64; ++k) t.q[kZigzag[k]] = pq == 0 ? p[1 + k] : Be16(p + 1 + 2 * k);
    t.defined = true;
    p += size;
    n -= size;
  }
  return kJpegOk;
}

int ReadSof(Decoder& d, const uint8_t* p, size_t n) {
  if (n < 6) return kJpegDamaged;
  d.height = Be16(p + 1);
  d.width = Be16(p + 3);
  d.ncomp = p[5];
  if (d.width == 0 || d.height == 0 || d.width > kJpegMaxDimension || d.height > kJpegMaxDimension) return kJpegDamaged;
  if (d.ncomp < 1 || d.ncomp > 3 || n < 6 + 3 * static_cast<size_t>(d.ncomp)) return kJpegDamaged;
  for (int i = 0; i < d.ncomp; ++i) {
    const uint8_t* c = p + 6 + 3 * i;
    d.comp[i] = Component{};
    d.comp[i].id = c[0];
    d.comp[i].h = c[1] >> 4;
    d.comp[i].v = c[1] & 15;
    d.comp[i].tq = c[2];
    if (d.comp[i].tq > 3) return kJpegDamaged;
  }
  d.have_frame = true;
  return kJpegOk;
}

// The entropy-coded segment as a 64-bit buffer, next bit at the top. At a
// marker or the end of the data it is fed zero bits and counts them, so that
// a scan that takes more bits than the data holds is found.
struct BitReader {
  const uint8_t* p;
  const uint8_t* end;
  uint64_t buf = 0;
  int bits = 0;
  int fake = 0;    // zero bits at the bottom of buf that are not data
  int marker = 0;  // the marker code p points at, or 0

  void Refill() {
    while (bits <= 56) {
      if (marker != 0 || p >= end) {
        const int add = (64 - bits) & ~7;
        bits += add;
        fake += add;
        return;
      }
      if (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // No 0xFF among the next eight bytes: take as many whole bytes as fit.
        const uint64_t inv = ~w;
        if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {
          w = __builtin_bswap64(w);
          const int n = (64 - bits) >> 3;
          buf |= (w >> (64 - 8 * n)) << (64 - 8 * n - bits);
          bits += 8 * n;
          p += n;
          continue;
        }
      }
      uint8_t b = *p;
      if (b == 0xFF) {
        // 0xFF 0x00 is a data byte; further 0xFF are fill; anything else a marker.
        while (p + 1 < end && p[1] == 0xFF) ++p;
        if (p + 1 >= end) {
          p = end;
          continue;
        }
        if (p[1] != 0x00) {
          marker = p[1];
          continue;
        }
        ++p;
      }
      ++p;
      buf |= static_cast<uint64_t>(b) << (56 - bits);
      bits += 8;
    }
  }

  void Skip(int n) {
    buf <<= n;
    bits -= n;
  }

  // n (1 to 16) bits as the signed value of T.81's EXTEND.
  int32_t Extend(int n) {
    const uint32_t v = static_cast<uint32_t>(buf >> (64 - n));
    Skip(n);
    const int32_t sign_off = static_cast<int32_t>((v >> (n - 1)) - 1) & ((1 << n) - 1);
    return static_cast<int32_t>(v) - sign_off;
  }

  void Restart() {
    p += 2;
    buf = 0;
    bits = 0;
    fake = 0;
    marker = 0;
  }
};

inline int16_t Dequant(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, -kJpegCoefLimit, kJpegCoefLimit));
}

// One block into coef (all zero on entry). Returns 1 when AC coefficients
// were present, 0 for DC only, -1 for damaged data.
[[gnu::always_inline]] inline int DecodeBlock(BitReader& br, Component& c, int16_t* coef) {
  if (br.bits < 32) br.Refill();
  uint32_t e = c.dc->entry[br.buf >> 48];
  if (e == 0) return -1;
  br.Skip(static_cast<int>(e >> 8));
  const int s = e & 0xFF;
  if (s > 11) return -1;
  if (s != 0) c.pred += br.Extend(s);
  coef[0] = Dequant(c.pred * c.qz[0]);

  const HuffTable* ac = c.ac;
  int any = 0;
  for (int k = 1; k < 64;) {
    if (br.bits < 32) br.Refill();
    e = ac->entry[br.buf >> 48];
    if (e == 0) return -1;
    br.Skip(static_cast<int>(e >> 8));
    const int size = e & 15, run = (e >> 4) & 15;
    if (size == 0) {
      if (run != 15) break;  // EOB
      k += 16;               // ZRL
      if (k > 64) return -1;
      continue;
    }
    k += run;
    if (k > 63) return -1;
    const int32_t v = br.Extend(size);
    coef[kZigzag[k]] = Dequant(static_cast<int64_t>(v) * c.qz[k]);
    any = 1;
    ++k;
  }
  return any;
}

struct Planes {
  std::unique_ptr<int16_t[]> mem;
  int16_t* y = nullptr;
  int16_t* cb = nullptr;
  int16_t* cr = nullptr;
  size_t y_stride = 0;
  size_t c_stride = 0;
};

void WriteHeader(JpegBitmap& bm) {
  uint8_t* h = bm.block.get();
  std::memset(h, 0, kJpegInfoHeaderSize);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(bm.width));
  put32(8, static_cast<uint32_t>(bm.height));
  h[12] = 1;   // planes
  h[14] = 24;  // bits per pixel
  put32(20, static_cast<uint32_t>(bm.stride * static_cast<size_t>(bm.height)));
}

bool LayoutSupported(const Decoder& d) {
  if (d.ncomp == 1) return true;
  if (d.ncomp != 3) return false;
  const Component& y = d.comp[0];
  if (d.comp[1].h != 1 || d.comp[1].v != 1 || d.comp[2].h != 1 || d.comp[2].v != 1) return false;
  return (y.h == 1 || y.h == 2) && (y.v == 1 || y.v == 2);
}

int DecodeScan(Decoder& d, const uint8_t* data, const uint8_t* end, const JpegKernelSet& k, JpegBitmap* out) {
  const bool grey = d.ncomp == 1;
  const int hy = grey ? 1 : d.comp[0].h, vy = grey ? 1 : d.comp[0].v;
  const int mcu_w = 8 * hy, mcu_h = 8 * vy;
  const int mcus_x = (d.width + mcu_w - 1) / mcu_w, mcus_y = (d.height + mcu_h - 1) / mcu_h;

  JpegBitmap bm;
  bm.width = d.width;
  bm.height = d.height;
  bm.stride = (3 * static_cast<size_t>(d.width) + 3) & ~static_cast<size_t>(3);
  bm.block_size = kJpegInfoHeaderSize + bm.stride * (static_cast<size_t>(d.height) + 15);
  bm.block.reset(new (std::nothrow) uint8_t[bm.block_size]);
  if (!bm.block) return kJpegNoMemory;
  WriteHeader(bm);
  // The rows past the picture and the row padding are never written below.
  std::memset(bm.Bits() + bm.stride * static_cast<size_t>(d.height), 0, bm.stride * 15);

  Planes pl;
  pl.y_stride = static_cast<size_t>(mcus_x) * mcu_w;
  pl.c_stride = static_cast<size_t>(mcus_x) * 8;
  const size_t y_size = pl.y_stride * mcu_h, c_size = grey ? 0 : pl.c_stride * 8;
  pl.mem.reset(new (std::nothrow) int16_t[y_size + 2 * c_size + 64]);
  if (!pl.mem) return kJpegNoMemory;
  pl.y = pl.mem.get();
  pl.cb = pl.y + y_size;
  pl.cr = pl.cb + c_size;
  int16_t* coef = pl.cr + c_size;  // one block, kept zero between blocks
  std::memset(coef, 0, 64 * sizeof(int16_t));

  for (int i = 0; i < d.ncomp; ++i) d.comp[i].pred = d.comp[i].pred_reset;
  BitReader br{data, end};

  auto block = [&](Component& c, int16_t* dst, size_t stride) -> bool {
    const int r = DecodeBlock(br, c, coef);
    if (r < 0) return false;
    if (r == 0) {
      // DC only: both passes reduce to dc >> 3 everywhere.
      const int16_t v = static_cast<int16_t>(coef[0] >> 3);
      for (int y = 0; y < 8; ++y) std::fill(dst + y * stride, dst + y * stride + 8, v);
      coef[0] = 0;
    } else {
      k.idct(coef, dst, stride);
      std::memset(coef, 0, 64 * sizeof(int16_t));
    }
    return true;
  };

  auto convert_rows = [&](int my) {
    for (int y = 0; y < mcu_h; ++y) {
      const int r = my * mcu_h + y;
      if (r >= d.height) break;
      uint8_t* dst = bm.Bits() + bm.stride * static_cast<size_t>(d.height - 1 - r);
      const int16_t* yrow = pl.y + pl.y_stride * y;
      if (grey) {
        k.grey_row(yrow, d.width, dst);
      } else {
        const size_t co = pl.c_stride * static_cast<size_t>(y / vy);
        (hy == 2 ? k.colour_row_h2 : k.colour_row_h1)(yrow, pl.cb + co, pl.cr + co, d.width, dst);
      }
      std::memset(dst + 3 * static_cast<size_t>(d.width), 0, bm.stride - 3 * static_cast<size_t>(d.width));
    }
  };

  bool ended = false;
  int my = 0;
  for (; my < mcus_y && !ended; ++my) {
    for (int mx = 0; mx < mcus_x; ++mx) {
      if (grey) {
        if (!block(d.comp[0], pl.y + 8 * mx, pl.y_stride)) return kJpegDamaged;
      } else {
        for (int by = 0; by < vy; ++by)
          for (int bx = 0; bx < hy; ++bx)
            if (!block(d.comp[0], pl.y + pl.y_stride * 8 * by + mx * mcu_w + 8 * bx, pl.y_stride)) return kJpegDamaged;
        if (!block(d.comp[1], pl.cb + 8 * mx, pl.c_stride)) return kJpegDamaged;
        if (!block(d.comp[2], pl.cr + 8 * mx, pl.c_stride)) return kJpegDamaged;
      }
      if (br.bits < br.fake) return kJpegDamaged;  // took bits the data does not hold
      // A marker right after the MCU: restart or the end of the scan.
      if (br.bits - br.fake < 8) br.Refill();
      if (br.marker != 0 && br.bits - br.fake < 8) {
        if (br.marker >= 0xD0 && br.marker <= 0xD7) {
          br.Restart();
          for (int i = 0; i < d.ncomp; ++i) d.comp[i].pred = d.comp[i].pred_reset;
        } else if (br.marker == 0xD9 && mx + 1 < mcus_x) {
          // The scan ends inside this MCU row: what follows stays black.
          const int done = (mx + 1) * mcu_w;
          for (int y = 0; y < mcu_h; ++y) std::fill(pl.y + pl.y_stride * y + done, pl.y + pl.y_stride * (y + 1), 0);
          for (int y = 0; !grey && y < 8; ++y) {
            std::fill(pl.cb + pl.c_stride * y + (mx + 1) * 8, pl.cb + pl.c_stride * (y + 1), 0);
            std::fill(pl.cr + pl.c_stride * y + (mx + 1) * 8, pl.cr + pl.c_stride * (y + 1), 0);
          }
          ended = true;
          break;
        } else if (br.marker == 0xD9) {
          ended = true;
        }
      }
    }
    convert_rows(my);
  }
  // Rows after an early end of the scan are black.
  const int rows_done = std::min(d.height, my * mcu_h);
  std::memset(bm.Bits(), 0, bm.stride * static_cast<size_t>(d.height - rows_done));
  *out = std::move(bm);
  return kJpegOk;
}

int ReadSosAndDecode(Decoder& d, const uint8_t* p, size_t n, const uint8_t* data_end, const JpegKernelSet& k,
                     JpegBitmap* out) {
  if (!d.have_frame || n < 1) return kJpegDamaged;
  const int ns = p[0];
  if (ns != d.ncomp || n < 1 + 2 * static_cast<size_t>(ns) + 3) return kJpegDamaged;
  if (!LayoutSupported(d)) return kJpegDamaged;
  for (int i = 0; i < ns; ++i) {
    Component& c = d.comp[i];
    const int td = p[2 + 2 * i] >> 4, ta = p[2 + 2 * i] & 15;
    if (p[1 + 2 * i] != c.id || td > 3 || ta > 3) return kJpegDamaged;
    c.dc = d.huff[0][td].get();
    c.ac = d.huff[1][ta].get();
    const QuantTable& q = d.quant[c.tq];
    if (c.dc == nullptr || c.ac == nullptr || !q.defined) return kJpegDamaged;
    for (int j = 0; j < 64; ++j) c.qz[j] = q.q[kZigzag[j]];
    // The level shift: the sample offset of 128 is 1024 in the DC term,
    // given as a start value of the luminance predictor.
    c.pred_reset = i == 0 ? (q.q[0] == 0 ? 1024 : 1024 / q.q[0]) : 0;
  }
  return DecodeScan(d, p + n, data_end, k, out);
}

}  // namespace

int JpegDecode(std::span<const uint8_t> file, JpegBitmap* out, JpegKernels kernels) {
  *out = JpegBitmap{};
  const JpegKernelSet& k = kernels == JpegKernels::kScalar ? JpegScalarKernels() : JpegFastKernels();
  Decoder d;
  const uint8_t* data = file.data();
  const size_t size = file.size();
  size_t pos = 0;
  while (pos + 1 < size) {
    if (data[pos] != 0xFF || data[pos + 1] == 0xFF) {
      ++pos;
      continue;
    }
    const int code = data[pos + 1];
    pos += 2;
    const bool has_length = (code >= 0xC0 && code <= 0xCF) || (code >= 0xDA && code <= 0xFE);
    if (!has_length) {
      if (code == 0xD9) return kJpegDamaged;  // EOI before any scan: no picture
      continue;                               // SOI, RSTn and stray codes
    }
    if (code != 0xC0 && code != 0xC4 && code != 0xC8 && code <= 0xCF) return kJpegNotBaseline;
    if (pos + 2 > size) return kJpegDamaged;
    const size_t len = Be16(data + pos);
    if (len < 2 || pos + len > size) return kJpegDamaged;
    const uint8_t* seg = data + pos + 2;
    const size_t seg_len = len - 2;
    pos += len;
    int r = kJpegOk;
    switch (code) {
      case 0xC0:
        r = ReadSof(d, seg, seg_len);
        break;
      case 0xC4:
        r = ReadDht(d, seg, seg_len);
        break;
      case 0xDB:
        r = ReadDqt(d, seg, seg_len);
        break;
      case 0xDA:
        r = ReadSosAndDecode(d, seg, seg_len, data + size, k, out);
        if (r != kJpegOk) *out = JpegBitmap{};
        return r;
      default:
        break;  // JPG, DNL, DRI, APPn, COM and the rest: skipped by their length
    }
    if (r != kJpegOk) return r;
  }
  return kJpegDamaged;
}
