#include "lzss_pack.h"

#include <cstring>
#include <limits>

#include "formats/lzss.h"

// The packer sees the input behind the decoder's pre-filled ring, as one
// history: virtual position x < 4096 is the ring byte the decoder would read
// for a reference reaching x - 4096 bytes before the start. Hash chains over
// that history give the longest match at every position (distances 1 to
// 4096, overlapping the bytes being produced); a backward pass then picks the
// cheapest parse, a literal costing 9 bits and a match 17.

namespace {

constexpr int kHashBits = 16;
constexpr int kMaxMatch = 18;
constexpr int kMinMatch = 3;
constexpr int kChainDepth = 256;
constexpr size_t kWindow = kLzssRingSize;

uint32_t Hash3(const uint8_t* p) {
  uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

std::vector<uint8_t> LzssPack(const uint8_t* data, size_t size) {
  // Sizes must fit the header's 32-bit fields (the packed form is at most
  // 9/8 of the input plus a flag byte).
  if (size > (std::numeric_limits<uint32_t>::max() - 16) / 9 * 8) return {};
  if (size > 0 && data == nullptr) return {};

  const size_t total = kWindow + size;
  std::vector<uint8_t> hist(total);
  uint8_t ring[kLzssRingSize];
  FillLzssRing(ring);
  for (size_t j = 0; j < kWindow; ++j) hist[j] = ring[(kLzssRingStart + j) & (kLzssRingSize - 1)];
  if (size > 0) std::memcpy(hist.data() + kWindow, data, size);

  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::vector<int32_t> prev(total, -1);
  auto insert = [&](size_t x) {
    if (x + kMinMatch > total) return;
    uint32_t h = Hash3(&hist[x]);
    prev[x] = head[h];
    head[h] = static_cast<int32_t>(x);
  };
  for (size_t x = 0; x < kWindow; ++x) insert(x);

  std::vector<uint8_t> best_len(size, 0);
  std::vector<uint16_t> best_dist(size, 0);
  for (size_t o = 0; o < size; ++o) {
    size_t x = kWindow + o;
    size_t max_len = total - x < kMaxMatch ? total - x : kMaxMatch;
    if (max_len >= kMinMatch) {
      const uint8_t* cur = &hist[x];
      size_t len = kMinMatch - 1;
      size_t dist = 0;
      int depth = kChainDepth;
      for (int32_t u = head[Hash3(cur)]; u >= 0 && depth-- > 0; u = prev[static_cast<size_t>(u)]) {
        size_t cand = static_cast<size_t>(u);
        if (x - cand > kWindow) break;
        const uint8_t* c = &hist[cand];
        if (c[len] != cur[len]) continue;
        size_t k = 0;
        while (k < max_len && c[k] == cur[k]) ++k;
        if (k > len) {
          len = k;
          dist = x - cand;
          if (len == max_len) break;
        }
      }
      if (len >= kMinMatch) {
        best_len[o] = static_cast<uint8_t>(len);
        best_dist[o] = static_cast<uint16_t>(dist);
      }
    }
    insert(x);
  }

  // Cheapest parse from each position to the end.
  std::vector<uint64_t> cost(size + 1, 0);
  std::vector<uint8_t> choice(size, 0);
  for (size_t o = size; o-- > 0;) {
    uint64_t c = 9 + cost[o + 1];
    uint8_t pick = 0;
    for (size_t n = kMinMatch; n <= best_len[o]; ++n) {
      uint64_t m = 17 + cost[o + n];
      if (m <= c) {
        c = m;
        pick = static_cast<uint8_t>(n);
      }
    }
    cost[o] = c;
    choice[o] = pick;
  }

  std::vector<uint8_t> out(kLzssHeaderSize);
  out.reserve(kLzssHeaderSize + size + size / 8 + 1);
  size_t flag_at = 0;
  int bit = 8;
  for (size_t o = 0; o < size;) {
    if (bit == 8) {
      flag_at = out.size();
      out.push_back(0);
      bit = 0;
    }
    size_t n = choice[o];
    if (n == 0) {
      out[flag_at] |= static_cast<uint8_t>(1u << bit);
      out.push_back(data[o]);
      o += 1;
    } else {
      unsigned pos = static_cast<unsigned>((kLzssRingStart + o - best_dist[o]) & (kLzssRingSize - 1));
      out.push_back(static_cast<uint8_t>(pos & 0xFF));
      out.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (n - kMinMatch)));
      o += n;
    }
    ++bit;
  }
  Put32(out.data(), static_cast<uint32_t>(out.size() - kLzssHeaderSize));
  Put32(out.data() + 4, static_cast<uint32_t>(size));
  return out;
}
