#include "formats/lzss.h"

#include <bit>
#include <cstring>

#include "formats/le_reader.h"

// The decoder writes straight into the output and reads matches back from
// it: the ring holds the last 4096 output bytes at index (0xFEE + k) & 0xFFF,
// so a ring position is a distance of 1 to 4096 bytes back in the output.
// Only a reference reaching before the first output byte reads the pre-fill,
// which stays untouched in a local ring until then.

namespace {

// Distance back from output position o to ring position pos.
size_t Distance(size_t o, unsigned pos) {
  return ((static_cast<size_t>(kLzssRingStart) + o - pos - 1) & (kLzssRingSize - 1)) + 1;
}

// A copy that may reach into the pre-fill or overlap itself; byte by byte.
// d is where output byte o goes; the bytes before it are the output so far.
void CopySlow(const uint8_t* ring, uint8_t* d, size_t o, size_t dist, size_t n) {
  const ptrdiff_t back = static_cast<ptrdiff_t>(dist);
  for (size_t k = 0; k < n; ++k, ++o) {
    if (o >= dist) {
      d[k] = d[static_cast<ptrdiff_t>(k) - back];
    } else {
      d[k] = ring[(kLzssRingStart + o - dist) & (kLzssRingSize - 1)];
    }
  }
}

// Output room for one group in the fast path: eight items each written as
// up to 24 bytes.
constexpr size_t kFastOutRoom = 8 * 24;
// A group's largest stream: a flag byte and eight matches.
constexpr size_t kGroupMaxIn = 1 + 8 * 2;
// Input room for the fast path: a run of literals is read as 8 bytes even
// when it starts at the group's last item.
constexpr size_t kFastInRoom = kGroupMaxIn + 8;

// A match at least this far back is copied as one fixed-size block.
constexpr size_t kWideCopy = 24;

}  // namespace

bool ReadLzssHeader(const uint8_t* member, size_t member_len, LzssHeader* out) {
  if (member == nullptr || member_len < kLzssHeaderSize) return false;
  ByteSpan header(member, kLzssHeaderSize);
  out->packed_length = Le32(header, 0);
  out->unpacked_length = Le32(header, 4);
  return true;
}

void FillLzssRing(uint8_t ring[kLzssRingSize]) {
  int i = 0;
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 13; ++k) ring[i++] = static_cast<uint8_t>(v);
  for (int v = 0; v < 256; ++v) ring[i++] = static_cast<uint8_t>(v);
  for (int v = 255; v >= 0; --v) ring[i++] = static_cast<uint8_t>(v);
  std::memset(ring + 0xF00, 0x00, 0x80);
  std::memset(ring + 0xF80, 0x20, 0x6E);
  std::memset(ring + 0xFEE, 0x00, 18);
}

bool IsLzssMember(const uint8_t* data, size_t len) {
  return data != nullptr && len >= kLzssHeaderSize && Le32(ByteSpan(data, len), 0) == len - kLzssHeaderSize;
}

uint64_t LzssMaxUnpackedLength(uint64_t packed_length) {
  // A short last group holds as many matches as fit and, when one byte is
  // left over, a literal.
  uint64_t rest = packed_length % kGroupMaxIn;
  uint64_t tail = rest > 0 ? (rest - 1) / 2 * 18 + (rest - 1) % 2 : 0;
  return packed_length / kGroupMaxIn * 144 + tail;
}

LzssStatus LzssDecode(const uint8_t* member, size_t member_len, uint8_t* out, size_t out_len) {
  LzssHeader h;
  if (!ReadLzssHeader(member, member_len, &h)) {
    if (out_len > 0) std::memset(out, 0, out_len);
    return LzssStatus::kTruncated;
  }
  size_t in_len = member_len - kLzssHeaderSize;
  if (h.packed_length < in_len) in_len = h.packed_length;
  size_t o = 0;
  LzssStatus st = LzssDecodeStream(member + kLzssHeaderSize, in_len, out, out_len, &o);
  if (o < out_len) std::memset(out + o, 0, out_len - o);
  return st;
}

namespace {

// Whole groups while the input and the output (up to limit) have room for the
// largest group: no bounds checks inside. Output byte c.o goes to c.d; the
// 4096 bytes before it (or all of the output, when less) are readable.
void DecodeGroups(const uint8_t* in, size_t in_len, LzssCursor& c, size_t limit, const uint8_t* ring) {
  size_t i = c.i;
  size_t o = c.o;
  uint8_t* d = c.d;
  while (in_len - i >= kFastInRoom && limit - o >= kFastOutRoom) {
    // Runs of literals are copied eight bytes at a time and advanced by
    // their count, so the loop turns once per match, not once per item.
    unsigned flags = in[i++];
    int left = 8;
    for (;;) {
      int run = std::countr_zero(~flags);  // bits above `left` are 0
      std::memcpy(d, in + i, 8);
      o += static_cast<size_t>(run);
      d += run;
      i += static_cast<size_t>(run);
      left -= run;
      if (left == 0) break;
      flags >>= run + 1;
      --left;

      unsigned b1 = in[i];
      unsigned b2 = in[i + 1];
      i += 2;
      unsigned pos = b1 | ((b2 & 0xF0) << 4);
      size_t n = (b2 & 0x0F) + 3;
      size_t dist = Distance(o, pos);
      if (o >= dist && dist >= kWideCopy) {
        // Source and destination cannot overlap; the overshoot lies inside
        // the group's room and is overwritten by what follows.
        std::memcpy(d, d - dist, kWideCopy);
      } else if (o >= dist) {
        // Close behind: byte by byte. Single-byte loads are served by the
        // stores still in flight, where a wide load spanning several of
        // them would wait for all to complete.
        const uint8_t* s = d - dist;
        for (size_t k = 0; k < n; ++k) d[k] = s[k];
      } else {
        CopySlow(ring, d, o, dist, n);
      }
      o += n;
      d += n;
      if (left == 0) break;
    }
  }
  c = {i, o, d};
}

// The tail: every byte checked; the last match is cut to fit.
void DecodeItems(const uint8_t* in, size_t in_len, LzssCursor& c, size_t limit, const uint8_t* ring) {
  size_t i = c.i;
  size_t o = c.o;
  uint8_t* d = c.d;
  while (o < limit && i < in_len) {
    unsigned flags = in[i++];
    for (int bit = 0; bit < 8 && o < limit; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (i >= in_len) break;
        *d++ = in[i++];
        ++o;
        continue;
      }
      if (in_len - i < 2) {
        i = in_len;
        break;
      }
      unsigned b1 = in[i];
      unsigned b2 = in[i + 1];
      i += 2;
      unsigned pos = b1 | ((b2 & 0xF0) << 4);
      size_t n = (b2 & 0x0F) + 3;
      if (n > limit - o) n = limit - o;
      CopySlow(ring, d, o, Distance(o, pos), n);
      o += n;
      d += n;
    }
  }
  c = {i, o, d};
}

}  // namespace

LzssStatus LzssDecodeStream(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len, size_t* produced) {
  if (produced) *produced = 0;
  if (out_len == 0) return LzssStatus::kOk;
  uint8_t ring[kLzssRingSize];
  FillLzssRing(ring);
  LzssCursor c{0, 0, out};
  DecodeGroups(in, in_len, c, out_len, ring);
  DecodeItems(in, in_len, c, out_len, ring);
  if (produced) *produced = c.o;
  return c.o >= out_len ? LzssStatus::kOk : LzssStatus::kTruncated;
}

bool LzssDecodeWindow(const uint8_t* in, size_t in_len, LzssCursor& c, size_t out_len, size_t room,
                      const uint8_t ring[kLzssRingSize]) {
  if (room < kLzssWindowMinRoom || c.o >= out_len) return false;
  const size_t limit = out_len - c.o < room ? out_len : c.o + room;
  DecodeGroups(in, in_len, c, limit, ring);
  // Near the end of the stream or of the output, item by item. The room
  // holds whatever fewer than kFastInRoom bytes can make, so a group is
  // never cut by the window; a window that merely filled up is continued by
  // the next call.
  if (in_len - c.i < kFastInRoom || out_len - c.o < kFastOutRoom) DecodeItems(in, in_len, c, limit, ring);
  return c.o < out_len && c.i < in_len;
}
