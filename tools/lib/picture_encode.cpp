/*
 * Writes a Picture as a BMP, PT1 or Grph file image in memory. Each encoder makes its checks
 * first, then clears the output vector, writes the header fields low byte first and appends the
 * pixel data, so a refusal leaves the vector untouched. PT1 pixels go through LzssPack or the
 * neighbour prediction of Pt1Predictive. Both Grph formats share EncodePairs, which finds the
 * copies and calls back for the pixels it must spell out. The bit coders depend on what was coded
 * earlier, so pixels must be visited in stream order.
 */
#include "picture_encode.h"

#include <algorithm>
#include <cstring>

#include "bit_writer.h"
#include "formats/bmp.h"
#include "formats/grph.h"
#include "formats/pt1.h"
#include "lzss_pack.h"

namespace {

// Higher bits are dropped, which lets Put32 pass whole words and stores a negative position in
// two's complement: -2 becomes FE FF.
void Put16(std::vector<uint8_t>& v, uint32_t w) {
  v.push_back(static_cast<uint8_t>(w));
  v.push_back(static_cast<uint8_t>(w >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t w) {
  Put16(v, w);
  Put16(v, w >> 16);
}

bool CheckSize(const Picture& p, int64_t max, std::string* why) {
  if (p.width <= 0 || p.height <= 0 || p.width > max || p.height > max) {
    *why = "picture size " + std::to_string(p.width) + "x" + std::to_string(p.height) + " does not fit the format";
    return false;
  }
  return true;
}

// ---- PT1 version 2: the cheapest prediction each pixel allows.

struct Pt1Coder {
  BitWriter w;

  // Differences wrap modulo 256, so base 250 and pixel 5 are 11 apart and count as near. All three
  // channels must lie within -13 to 12.
  static bool Near(const uint8_t* base, const uint8_t* px) {
    for (int ch = 0; ch < 3; ++ch) {
      int d = static_cast<int8_t>(static_cast<uint8_t>(px[ch] - base[ch]));
      if (d < -13 || d > 12) return false;
    }
    return true;
  }
  // A difference without an entry in the table would write nothing and shift the rest of the
  // stream, so callers test Near on the same base first.
  void Deltas(const uint8_t* base, const uint8_t* px) {
    for (int ch = 0; ch < 3; ++ch) {
      int d = static_cast<int8_t>(static_cast<uint8_t>(px[ch] - base[ch]));
      for (const Pt1DeltaCode& c : kPt1DeltaCodes)
        if (c.delta == d) w.Field(c.bits, c.length);
    }
  }
  void Literal(const uint8_t* px) {
    for (int ch = 0; ch < 3; ++ch) w.Field(px[ch], 8);
  }
  // Codes a pixel that has one usable neighbour: 1 for equal, 01 for small deltas, 00 for three
  // raw bytes.
  void FromOne(const uint8_t* base, const uint8_t* px) {
    if (std::memcmp(base, px, 3) == 0) return w.Code("1");
    if (Near(base, px)) {
      w.Code("01");
      return Deltas(base, px);
    }
    w.Code("00");
    Literal(px);
  }
  // The gradient guess g is left + up - upper left, modulo 256: 100 + 110 - 105 gives 105. Exact
  // matches are tried before deltas because an equal pixel is also near and would then pay for
  // three needless delta codes. No code is the beginning of another, so the prefixes can be told
  // apart without separators.
  void FromThree(const uint8_t* l, const uint8_t* u, const uint8_t* ul, const uint8_t* px) {
    uint8_t g[3];
    for (int ch = 0; ch < 3; ++ch) g[ch] = static_cast<uint8_t>(l[ch] + u[ch] - ul[ch]);
    if (std::memcmp(g, px, 3) == 0) return w.Code("01");
    if (std::memcmp(l, px, 3) == 0) return w.Code("0011");
    if (std::memcmp(u, px, 3) == 0) return w.Code("000001");
    if (std::memcmp(ul, px, 3) == 0) return w.Code("000000");
    if (Near(g, px)) {
      w.Code("1");
      return Deltas(g, px);
    }
    if (Near(l, px)) {
      w.Code("0010");
      return Deltas(l, px);
    }
    if (Near(u, px)) {
      w.Code("000011");
      return Deltas(u, px);
    }
    w.Code("0001");
    Literal(px);
  }
};

std::vector<uint8_t> Pt1Predictive(const std::vector<uint8_t>& bgr, int32_t width, int32_t height) {
  Pt1Coder c;
  size_t row = static_cast<size_t>(width) * 3;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* cur = bgr.data() + y * row;
    const uint8_t* up = cur - row;
    // Column 0 has no left neighbour, so below the first row it is predicted from the pixel above;
    // the first row is predicted from the left.
    if (y > 0) c.FromOne(up, cur);
    for (int32_t x = 1; x < width; ++x) {
      const uint8_t* px = cur + 3 * x;
      if (y == 0) {
        c.FromOne(px - 3, px);
      } else {
        c.FromThree(px - 3, up + 3 * x, up + 3 * (x - 1), px);
      }
    }
  }
  // The very first pixel has no neighbour and is stored as three raw bytes ahead of the bit
  // stream. The picture must therefore hold at least one pixel, which CheckSize in EncodePt1
  // ensures.
  std::vector<uint8_t> out(bgr.begin(), bgr.begin() + 3);
  out.insert(out.end(), c.w.bytes.begin(), c.w.bytes.end());
  return out;
}

// ---- Grph: literal pairs and copies from the ring, greedy.

void PutPositionCode(BitWriter& w, int code) {
  // Low codes get the short forms, and the 2-bit value 3 works as an escape to the next group:
  // codes 0 to 3 take 2 or 3 bits, 4 to 6 take 4, 7 to 9 take 6, and 10 and 11 take 7. Code 8 is
  // written as 3, 3, 1.
  if (code < 2) return w.Field(static_cast<uint32_t>(code), 2);
  if (code < 4) {
    w.Field(2, 2);
    return w.Bit(static_cast<unsigned>(code - 2));
  }
  w.Field(3, 2);
  if (code < 7) return w.Field(static_cast<uint32_t>(code - 4), 2);
  w.Field(3, 2);
  if (code < 10) return w.Field(static_cast<uint32_t>(code - 7), 2);
  w.Field(3, 2);
  w.Bit(static_cast<unsigned>(code - 10));
}

void PutGammaLength(BitWriter& w, uint32_t n) {
  // Elias gamma: k zeros, a 1, then the low k bits of n, where k is the position of its top bit.
  // For 6, k is 2, giving 00, 1 and the value 2 in two bits. n must not be 0, as __builtin_clz is
  // undefined there; EncodePairs passes at least 1.
  if (n == 1) return w.Bit(1);
  int k = 31 - __builtin_clz(n);
  w.Bit(0);
  for (int i = 1; i < k; ++i) w.Bit(0);
  w.Bit(1);
  w.Field(n - (1u << k), k);
}

// `literal(w, pos)` writes the pair at pixel pos (its right pixel may lie
// past the end: the decoder stops there but reads it).
template <typename Literal>
void EncodePairs(const std::vector<uint8_t>& px, int64_t row_len, BitWriter& w, Literal literal) {
  // The stream switches between copies and literal runs. Writing the previous copy's code again
  // starts a run; inside it a 1 bit announces another pair and a 0 bit ends it, with a copy code
  // next. The first pair is a literal with no code before it. The longest copy is taken without
  // looking ahead, and even a copy of one pair is preferred to a literal.
  int64_t n = static_cast<int64_t>(px.size());
  // References reaching before the first pixel read as 0.
  auto at = [&](int64_t i) { return i < 0 ? uint8_t{0} : px[static_cast<size_t>(i)]; };
  literal(w, 0);
  int64_t pos = 2;
  int prev = 0;
  bool in_literals = false;
  while (pos < n) {
    int best = -1;
    int64_t best_len = 0;
    for (int code = 0; code < 12; ++code) {
      // Repeating prev is reserved for starting a run. After a run prev is -1, so all 12 codes are
      // open; at the start it is 0, which rules out code 0 for the first copy.
      if (code == prev) continue;
      int64_t dist = kGrphCopies[code].dx + kGrphCopies[code].dy * row_len;
      if (dist < 1 || dist > kGrphRingSize) continue;
      // Length counts pairs. A copy may overlap the pixels it makes: at distance 1 each pixel
      // repeats the one before it. An odd last pixel is compared alone.
      int64_t len = 0;
      for (int64_t q = pos; q < n && len < 65536; q += 2, ++len) {
        if (at(q - dist) != px[static_cast<size_t>(q)]) break;
        if (q + 1 < n && at(q + 1 - dist) != px[static_cast<size_t>(q + 1)]) break;
      }
      // Ties keep the lower code, whose position code is never longer.
      if (len > best_len) {
        best = code;
        best_len = len;
      }
    }
    if (best >= 0) {
      if (in_literals) w.Bit(0);
      in_literals = false;
      PutPositionCode(w, best);
      PutGammaLength(w, static_cast<uint32_t>(best_len));
      prev = best;
      pos += 2 * best_len;
      continue;
    }
    if (in_literals) {
      w.Bit(1);
    } else {
      PutPositionCode(w, prev);
      in_literals = true;
      prev = -1;
    }
    literal(w, pos);
    pos += 2;
  }
}

bool CheckIndexed(const Picture& p, size_t colours, std::string* why) {
  if (!p.indexed || p.palette.size() > colours) {
    *why = "the picture needs an indexed palette of at most " + std::to_string(colours) + " colours";
    return false;
  }
  // The limit is the format's colour count, not the palette size: with 16 colours and 10 entries,
  // index 12 passes and 16 fails.
  for (uint8_t i : p.index)
    if (i >= colours) {
      *why = "pixel index " + std::to_string(i) + " is outside " + std::to_string(colours) + " colours";
      return false;
    }
  return true;
}

}  // namespace

bool EncodeBmp(const Picture& p, int bits, std::vector<uint8_t>* out, std::string* why) {
  if (!CheckSize(p, kDibMaxSide, why)) return false;
  if (bits != 8 && bits != 24) {
    *why = "BMP pictures are written with 8 or 24 bits";
    return false;
  }
  if (bits == 8 && !CheckIndexed(p, 256, why)) return false;
  std::vector<uint8_t> bgr = bits == 24 ? p.Bgr() : std::vector<uint8_t>();
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
  size_t row = (static_cast<size_t>(p.width) * bits + 31) / 32 * 4;
  uint32_t entries = bits == 8 ? static_cast<uint32_t>(p.palette.size()) : 0;
  uint32_t offset = static_cast<uint32_t>(kBmpFileHeaderSize + kDibHeaderSize + 4 * entries);
  uint32_t size = offset + static_cast<uint32_t>(row * static_cast<size_t>(p.height));
  std::vector<uint8_t>& o = *out;
  o.clear();
  o.push_back('B');
  o.push_back('M');
  Put32(o, size);
  Put32(o, 0);
  Put32(o, offset);
  Put32(o, kDibHeaderSize);
  Put32(o, static_cast<uint32_t>(p.width));
  Put32(o, static_cast<uint32_t>(p.height));  // bottom-up
  Put16(o, 1);
  Put16(o, static_cast<uint32_t>(bits));
  Put32(o, 0);
  Put32(o, static_cast<uint32_t>(row * static_cast<size_t>(p.height)));
  Put32(o, 2835);
  Put32(o, 2835);
  Put32(o, entries);
  Put32(o, 0);
  // Written low byte first, 0x00RRGGBB comes out as blue, green, red, 0, the order of a BMP colour
  // table.
  for (uint32_t i = 0; i < entries; ++i) Put32(o, p.palette[i] & 0xffffff);
  for (int32_t y = p.height - 1; y >= 0; --y) {
    size_t start = o.size();
    if (bits == 24) {
      const uint8_t* s = bgr.data() + static_cast<size_t>(y) * p.width * 3;
      o.insert(o.end(), s, s + static_cast<size_t>(p.width) * 3);
    } else {
      const uint8_t* s = p.index.data() + static_cast<size_t>(y) * p.width;
      o.insert(o.end(), s, s + p.width);
    }
    o.resize(start + row, 0);
  }
  return true;
}

bool EncodePt1(const Picture& p, const EncodeOptions& opt, std::vector<uint8_t>* out, std::string* why) {
  if (!CheckSize(p, INT32_MAX / 4, why)) return false;
  std::vector<uint8_t> bgr = p.Bgr();
  std::vector<uint8_t> data;
  switch (opt.pt1_version) {
    case 0:
    case 1: {
      // Version 1 stores one byte a pixel, so a single pixel with unequal channels refuses the
      // whole picture.
      if (opt.pt1_version == 1) {
        std::vector<uint8_t> grey(bgr.size() / 3);
        for (size_t i = 0; i < grey.size(); ++i) {
          if (bgr[3 * i] != bgr[3 * i + 1] || bgr[3 * i] != bgr[3 * i + 2]) {
            *why = "PT1 version 1 holds grey pictures only";
            return false;
          }
          grey[i] = bgr[3 * i];
        }
        bgr = std::move(grey);
      }
      std::vector<uint8_t> member = LzssPack(bgr.data(), bgr.size());
      if (member.size() < 8) {
        *why = "too large for an LZSS stream";
        return false;
      }
      // The 8-byte LZSS header is dropped; the stream follows the PT1 header directly.
      data.assign(member.begin() + 8, member.end());
      break;
    }
    case 2:
      data = Pt1Predictive(bgr, p.width, p.height);
      break;
    default:
      *why = "PT1 versions are 0, 1 and 2";
      return false;
  }
  std::vector<uint8_t>& o = *out;
  o.clear();
  Put32(o, static_cast<uint32_t>(opt.pt1_version));
  Put32(o, opt.key < 0 ? 0xffffffffu : static_cast<uint32_t>(opt.key));
  Put32(o, static_cast<uint32_t>(opt.x));
  Put32(o, static_cast<uint32_t>(opt.y));
  Put32(o, static_cast<uint32_t>(p.width));
  Put32(o, static_cast<uint32_t>(p.height));
  Put32(o, 0);
  Put32(o, 0);
  o.insert(o.end(), data.begin(), data.end());
  return true;
}

bool EncodeGrph256(const Picture& p, const EncodeOptions& opt, std::vector<uint8_t>* out, std::string* why) {
  if (!CheckSize(p, 65535, why) || !CheckIndexed(p, 256, why)) return false;
  // With an even width no pixel pair straddles two rows.
  if (p.width % 2 != 0) {
    *why = "Grph256 pictures have an even width";
    return false;
  }
  if (opt.x < INT16_MIN || opt.x > INT16_MAX || opt.y < INT16_MIN || opt.y > INT16_MAX || opt.key > 255) {
    *why = "position or transparent index outside the format";
    return false;
  }
  std::vector<uint8_t>& o = *out;
  o.clear();
  o.push_back(0);
  Put16(o, opt.key < 0 ? 0xffffu : static_cast<uint32_t>(opt.key));
  Put16(o, static_cast<uint32_t>(opt.x));
  Put16(o, static_cast<uint32_t>(opt.y));
  Put16(o, 0);
  Put16(o, static_cast<uint32_t>(p.width));
  Put16(o, static_cast<uint32_t>(p.height));
  for (size_t i = 0; i < 256; ++i) {
    uint32_t c = i < p.palette.size() ? p.palette[i] : 0;
    // An entry is a presence byte, then green, red and blue; missing colours are written as four
    // zeros.
    o.push_back(i < p.palette.size() ? 1 : 0);
    o.push_back(static_cast<uint8_t>(c >> 8));
    o.push_back(static_cast<uint8_t>(c >> 16));
    o.push_back(static_cast<uint8_t>(c));
  }
  BitWriter w;
  const std::vector<uint8_t>& px = p.index;
  EncodePairs(px, p.width, w, [&](BitWriter& bw, int64_t pos) {
    bw.Field(px[static_cast<size_t>(pos)], 8);
    bw.Field(pos + 1 < static_cast<int64_t>(px.size()) ? px[static_cast<size_t>(pos + 1)] : 0, 8);
  });
  o.insert(o.end(), w.bytes.begin(), w.bytes.end());
  return true;
}

bool EncodeGrph16(const Picture& p, const EncodeOptions& opt, std::vector<uint8_t>* out, std::string* why) {
  if (!CheckSize(p, 65535, why) || !CheckIndexed(p, 16, why)) return false;
  // Width and x are stored in units of 8 pixels, so a remainder would be lost.
  if (p.width % 8 != 0 || p.width / 8 > 65535 || opt.x % 8 != 0) {
    *why = "Grph16 pictures have a width and an x that are multiples of 8";
    return false;
  }
  if (opt.x / 8 < INT16_MIN || opt.x / 8 > INT16_MAX || opt.y < INT16_MIN || opt.y > INT16_MAX || opt.key > 15) {
    *why = "position or transparent colour outside the format";
    return false;
  }
  std::vector<uint8_t>& o = *out;
  o.clear();
  uint16_t mask = 0;
  // One bit for each palette entry: 10 entries give 0x03FF.
  for (size_t i = 0; i < p.palette.size(); ++i) mask = static_cast<uint16_t>(mask | (1u << i));
  o.push_back(kGrph16Nibbles | kGrph16Mask);
  o.push_back(opt.key < 0 ? 0xff : static_cast<uint8_t>(opt.key));
  Put16(o, static_cast<uint32_t>(opt.x / 8));
  Put16(o, static_cast<uint32_t>(opt.y));
  Put16(o, 0);
  Put16(o, static_cast<uint32_t>(p.width / 8));
  Put16(o, static_cast<uint32_t>(p.height));
  Put16(o, mask);
  // Components are 4 bits (v * 17 in the engine): green, red, blue.
  uint8_t nibbles[48] = {};
  for (size_t i = 0; i < 16; ++i) {
    uint32_t c = i < p.palette.size() ? p.palette[i] : 0;
    // Adding 8 rounds to the nearest nibble: 100 gives 108 / 17 = 6, which expands to 102.
    nibbles[3 * i] = static_cast<uint8_t>((((c >> 8) & 0xff) + 8) / 17);
    nibbles[3 * i + 1] = static_cast<uint8_t>((((c >> 16) & 0xff) + 8) / 17);
    nibbles[3 * i + 2] = static_cast<uint8_t>(((c & 0xff) + 8) / 17);
  }
  for (int i = 0; i < 24; ++i) o.push_back(static_cast<uint8_t>(nibbles[2 * i] | (nibbles[2 * i + 1] << 4)));

  // The move-to-front lists as the decoder keeps them.
  uint8_t lists[16][16];
  // Each list starts with all 16 colours once, descending from -k modulo 16: list 3 begins 13, 12,
  // 11. As moves only reorder it, the search in colour finds any index that CheckIndexed let
  // through.
  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 16; ++j) lists[k][j] = static_cast<uint8_t>((-k - j) & 15);
  // Codes c by its rank in the list of the pixel before it, k. Ranks 0 and 1 take 2 bits, 2 and 3
  // take 3, 4 to 7 take 5, and 8 to 15 take 6; in the last group the low two bits precede the high
  // one, so rank 13 sends 1, then 1.
  auto colour = [&](BitWriter& bw, uint8_t k, uint8_t c) {
    uint8_t* l = lists[k];
    int idx = static_cast<int>(std::find(l, l + 16, c) - l);
    if (idx < 2) {
      bw.Bit(0);
      bw.Bit(static_cast<unsigned>(idx));
    } else if (idx < 4) {
      bw.Code("10");
      bw.Bit(static_cast<unsigned>(idx - 2));
    } else if (idx < 8) {
      bw.Code("110");
      bw.Field(static_cast<uint32_t>(idx - 4), 2);
    } else {
      bw.Code("111");
      bw.Field(static_cast<uint32_t>((idx - 8) & 3), 2);
      bw.Bit(static_cast<unsigned>((idx - 8) >> 2));
    }
    // Moving c to the front after its rank is written makes recent successors of k cheap. Changing
    // the order of these steps would put the lists out of step with the decoder's.
    std::memmove(l + 1, l, static_cast<size_t>(idx));
    l[0] = c;
  };
  BitWriter w;
  const std::vector<uint8_t>& px = p.index;
  int64_t n = static_cast<int64_t>(px.size());
  EncodePairs(px, p.width, w, [&](BitWriter& bw, int64_t pos) {
    uint8_t left = px[static_cast<size_t>(pos)];
    uint8_t right = pos + 1 < n ? px[static_cast<size_t>(pos + 1)] : left;
    // The first pixel has no predecessor and goes out as 4 raw bits. Later the context is the
    // pixel at pos - 1, whether it was copied or literal, but copies do not touch the lists.
    if (pos == 0) {
      bw.Field(left, 4);
    } else {
      colour(bw, px[static_cast<size_t>(pos - 1)], left);
    }
    colour(bw, left, right);
  });
  o.insert(o.end(), w.bytes.begin(), w.bytes.end());
  return true;
}
