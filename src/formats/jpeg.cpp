#include "formats/jpeg.h"

#include <algorithm>
#include <array>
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

// Zig-zag position to the transform's input order, column by column.
constexpr auto kZigzagColumns = [] {
  std::array<uint8_t, 64> t{};
  for (int k = 0; k < 64; ++k) t[k] = static_cast<uint8_t>(8 * (kZigzag[k] % 8) + kZigzag[k] / 8);
  return t;
}();

// Codes of up to this many bits, and the value bits after them where those
// fit too, are resolved by a table small enough to stay in the first-level
// cache; longer codes go through the direct look-up of the next 16 bits.
constexpr int kFastBits = 10;

// A fast entry: the bits it consumes in bits 0-5 and one of
//   kFastValue: a coefficient: run + 1 in bits 8-12, the signed value in 16-31;
//   kFastSymbol: a code alone: its symbol in bits 16-23;
//   0: a longer code, or bits that start no code.
constexpr uint32_t kFastValue = 1u << 6;
constexpr uint32_t kFastSymbol = 1u << 7;

struct HuffTable {
  uint32_t fast[1 << kFastBits];
  // Code length << 8 | symbol by the next 16 bits, 0 for bits that start no
  // code; filled only under the fast entries of 0.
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

// The value of `size` bits (1 to 16) as T.81's EXTEND makes it signed.
inline int32_t Extended(uint32_t v, int size) {
  return static_cast<int32_t>(v) - (static_cast<int32_t>((v >> (size - 1)) - 1) & ((1 << size) - 1));
}

// Canonical codes from the counts per length; false when a length needs
// more codes than remain.
bool BuildTable(HuffTable& t, bool dc, const uint8_t* counts, const uint8_t* symbols) {
  // Calls f(code, length, symbol) for every code, in order.
  auto each_code = [&](auto&& f) {
    uint32_t code = 0;
    size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
      for (int i = 0; i < counts[len - 1]; ++i, ++k, ++code) {
        if (code >= (1u << len)) return false;
        f(code, len, symbols[k]);
      }
      code <<= 1;
    }
    return true;
  };
  std::memset(t.fast, 0, sizeof(t.fast));
  const bool valid = each_code([&](uint32_t code, int len, uint8_t sym) {
    if (len > kFastBits) return;
    // A DC symbol is the size of the difference, an AC symbol run << 4 | size.
    const int size = dc ? (sym <= 11 ? sym : -1) : (sym & 15) == 0 ? -1 : sym & 15;
    const uint32_t run = dc ? 0 : sym >> 4;
    const int free = kFastBits - len;
    for (uint32_t i = 0; i < (1u << free); ++i) {
      uint32_t e = static_cast<uint32_t>(sym) << 16 | kFastSymbol | static_cast<uint32_t>(len);
      if (size >= 0 && size <= free) {
        const int32_t v = size == 0 ? 0 : Extended((i >> (free - size)) & ((1u << size) - 1), size);
        e = static_cast<uint32_t>(v) << 16 | (run + 1) << 8 | kFastValue | static_cast<uint32_t>(len + size);
      }
      t.fast[(code << free) + i] = e;
    }
  });
  if (!valid) return false;
  constexpr int kRest = 16 - kFastBits;
  for (uint32_t i = 0; i < (1u << kFastBits); ++i)
    if (t.fast[i] == 0) std::memset(t.entry + (i << kRest), 0, sizeof(uint16_t) << kRest);
  each_code([&](uint32_t code, int len, uint8_t sym) {
    if (len <= kFastBits) return;
    std::fill(t.entry + (code << (16 - len)), t.entry + ((code + 1) << (16 - len)),
              static_cast<uint16_t>(len << 8 | sym));
  });
  return true;
}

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
    if (!BuildTable(*table, tc == 0, counts, symbols)) return kJpegDamaged;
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

// Most bits a block can take: the DC code and value, then 63 codes with
// the longest values.
constexpr size_t kMaxBlockBytes = (16 + 11 + 63 * (16 + 15) + 7) / 8;

// The entropy-coded data between two markers, with the stuffed bytes taken
// out, followed by zeros. Bits are read from a 64-bit buffer, next bit at
// the top; zeros after the data let a block read on without a check, and
// the bits taken are compared with the bits held after each block.
struct BitReader {
  uint8_t* clean = nullptr;       // room for the whole scan and the zeros
  const uint8_t* next = nullptr;  // in the file: where the next segment starts
  const uint8_t* end = nullptr;
  int marker = 0;              // the marker after this segment, 0 at the end of the data
  const uint8_t* p = nullptr;  // in clean: the next byte not yet in buf
  uint64_t size_bits = 0;      // bits the segment holds
  uint64_t buf = 0;
  int bits = 0;

  // The zeros after the data: a block past its end, and one load more.
  static constexpr size_t kPad = kMaxBlockBytes + 16;

  // Copies the segment at `next` without its stuffing: 0xFF 0x00 is a data
  // byte, further 0xFF are fill, anything else is a marker.
  void Load() {
    uint8_t* out = clean;
    const uint8_t* q = next;
    marker = 0;
    while (q < end) {
      const uint8_t* ff = static_cast<const uint8_t*>(std::memchr(q, 0xFF, static_cast<size_t>(end - q)));
      const uint8_t* stop = ff != nullptr ? ff : end;
      std::memcpy(out, q, static_cast<size_t>(stop - q));
      out += stop - q;
      q = stop;
      if (ff == nullptr) break;
      while (ff + 1 < end && ff[1] == 0xFF) ++ff;
      if (ff + 1 >= end) {
        q = end;
        break;
      }
      if (ff[1] == 0x00) {
        *out++ = 0xFF;
        q = ff + 2;
        continue;
      }
      marker = ff[1];
      q = ff;
      break;
    }
    next = q;
    std::memset(out, 0, kPad);
    size_bits = 8 * static_cast<uint64_t>(out - clean);
    p = clean;
    buf = 0;
    bits = 0;
  }

  uint64_t Taken() const { return 8 * static_cast<uint64_t>(p - clean) - static_cast<uint64_t>(bits); }
  bool Over() const { return Taken() > size_bits; }
  // Fewer than eight bits of data left: only the last byte's padding.
  bool AtEnd() const { return size_bits - Taken() < 8; }

  // Past the marker to the next segment.
  void Restart() {
    next += 2;
    Load();
  }
};

inline int16_t Dequant(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, -kJpegCoefLimit, kJpegCoefLimit));
}

// The bit reader's state while a block is decoded, held in registers.
struct BitState {
  uint64_t buf;
  int bits;
  const uint8_t* p;

  // At least 56 bits in buf. Eight bytes go in at once; the bottom ones
  // beyond the whole bytes counted go in again, unchanged, next time.
  [[gnu::always_inline]] void Fill() {
    uint64_t w;
    std::memcpy(&w, p, 8);
    buf |= __builtin_bswap64(w) >> bits;
    p += (bits >> 3) ^ 7;
    bits |= 56;
  }
  // n & 63 bits.
  [[gnu::always_inline]] void Skip(uint32_t n) {
    buf <<= n & 63;
    bits -= static_cast<int>(n & 63);
  }
  // n (1 to 16) bits as the signed value of T.81's EXTEND.
  [[gnu::always_inline]] int32_t Extend(int n) {
    const uint32_t v = static_cast<uint32_t>(buf >> (64 - n));
    Skip(static_cast<uint32_t>(n));
    return Extended(v, n);
  }
};

// One block into coef (all zero on entry, in the transform's order).
// Returns the zig-zag position after the last coefficient decoded (1: the DC
// term alone), or -1 for damaged data.
[[gnu::always_inline]] inline int DecodeBlockBits(BitState& s, Component& c, int16_t* coef) {
  s.Fill();
  uint32_t e = c.dc->fast[s.buf >> (64 - kFastBits)];
  if (e & kFastValue) {
    s.Skip(e);
    c.pred += static_cast<int32_t>(e) >> 16;
  } else {
    int size;
    if (e & kFastSymbol) {
      s.Skip(e);
      size = (e >> 16) & 0xFF;
    } else {
      e = c.dc->entry[s.buf >> 48];
      if (e == 0) return -1;
      s.Skip(e >> 8);
      size = e & 0xFF;
    }
    if (size > 11) return -1;
    if (size != 0) c.pred += s.Extend(size);
  }
  coef[0] = Dequant(c.pred * c.qz[0]);

  const HuffTable* ac = c.ac;
  int k = 1;
  while (k < 64) {
    s.Fill();
    // The common case: code and value in one entry, |value| < 512, at most
    // ten bits, so two of them fit between fills.
    e = ac->fast[s.buf >> (64 - kFastBits)];
    if (e & kFastValue) {
      k += (e >> 8) & 31;
      s.Skip(e);
      if (k > 64) return -1;
      const int32_t v = (static_cast<int32_t>(e) >> 16) * c.qz[k - 1];
      coef[kZigzagColumns[k - 1]] = static_cast<int16_t>(std::clamp(v, -kJpegCoefLimit, kJpegCoefLimit));
      if (k == 64) break;
      e = ac->fast[s.buf >> (64 - kFastBits)];
      if (e & kFastValue) {
        k += (e >> 8) & 31;
        s.Skip(e);
        if (k > 64) return -1;
        const int32_t v2 = (static_cast<int32_t>(e) >> 16) * c.qz[k - 1];
        coef[kZigzagColumns[k - 1]] = static_cast<int16_t>(std::clamp(v2, -kJpegCoefLimit, kJpegCoefLimit));
        continue;
      }
    }
    // 46 bits or more are left for a code and its value of up to 31 bits.
    int rs;
    if (e & kFastSymbol) {
      s.Skip(e);
      rs = (e >> 16) & 0xFF;
    } else {
      e = ac->entry[s.buf >> 48];
      if (e == 0) return -1;
      s.Skip(e >> 8);
      rs = e & 0xFF;
    }
    const int size = rs & 15, run = rs >> 4;
    if (size == 0) {
      if (run != 15) break;  // EOB
      k += 16;               // ZRL
      if (k > 64) return -1;
      continue;
    }
    k += run;
    if (k > 63) return -1;
    coef[kZigzagColumns[k]] = Dequant(static_cast<int64_t>(s.Extend(size)) * c.qz[k]);
    ++k;
  }
  return k;
}

// The state moves into locals for the block: kept in the reader, it would
// go through memory at every coefficient stored.
[[gnu::always_inline]] inline int DecodeBlock(BitReader& br, Component& c, int16_t* coef) {
  BitState s{br.buf, br.bits, br.p};
  const int r = DecodeBlockBits(s, c, coef);
  br.buf = s.buf;
  br.bits = s.bits;
  br.p = s.p;
  return r;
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

  std::unique_ptr<uint8_t[]> clean(new (std::nothrow) uint8_t[static_cast<size_t>(end - data) + BitReader::kPad]);
  if (!clean) return kJpegNoMemory;
  BitReader br;
  br.clean = clean.get();
  br.next = data;
  br.end = end;
  br.Load();
  for (int i = 0; i < d.ncomp; ++i) d.comp[i].pred = d.comp[i].pred_reset;

  auto block = [&](Component& c, int16_t* dst, size_t stride) -> bool {
    const int r = DecodeBlock(br, c, coef);
    if (r < 0 || br.Over()) return false;  // damaged, or took bits the data does not hold
    if (r == 1) {
      // DC only: both passes reduce to dc >> 3 everywhere.
      int16_t row[8];
      std::fill(row, row + 8, static_cast<int16_t>(coef[0] >> 3));
      for (int y = 0; y < 8; ++y) std::memcpy(dst + y * stride, row, sizeof(row));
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
      // A marker right after the MCU: restart or the end of the scan.
      if (br.marker != 0 && br.AtEnd()) {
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
