// The decoder on arbitrary members (bounded reads, zero-filled tails), the
// same stream decoded a small window at a time giving the same bytes, and
// pack then unpack of the input restoring it exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/lzss.h"
#include "lzss_pack.h"

namespace {

// Windows of 1024 to 1279 bytes after the 4096 kept, their size taken from
// the input, so that matches and groups fall across every boundary.
void WindowedEqual(const std::vector<uint8_t>& member, const LzssHeader& h, const std::vector<uint8_t>& whole,
                   size_t out_len, LzssStatus whole_status) {
  const size_t in_len = std::min<size_t>(member.size() - kLzssHeaderSize, h.packed_length);
  const size_t room = kLzssWindowMinRoom + (member.size() > 8 ? member[8] : 0);
  std::vector<uint8_t> window(kLzssRingSize + room), got;
  uint8_t ring[kLzssRingSize];
  FillLzssRing(ring);
  LzssCursor c{0, 0, window.data()};
  size_t kept = 0;
  for (bool more = true; more;) {
    more = LzssDecodeWindow(member.data() + kLzssHeaderSize, in_len, c, out_len, window.size() - kept, ring);
    const size_t now = static_cast<size_t>(c.d - window.data());
    got.insert(got.end(), window.begin() + static_cast<ptrdiff_t>(kept), window.begin() + static_cast<ptrdiff_t>(now));
    kept = std::min<size_t>(now, kLzssRingSize);
    std::memmove(window.data(), window.data() + now - kept, kept);
    c.d = window.data() + kept;
  }
  if (got.size() != c.o || (c.o == out_len) != (whole_status == LzssStatus::kOk)) std::abort();
  if (!got.empty() && std::memcmp(got.data(), whole.data(), got.size()) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that a read past the member is caught.
  std::vector<uint8_t> member(data, data + size);
  LzssHeader h;
  if (ReadLzssHeader(member.data(), member.size(), &h)) {
    // Decode at most 64 KiB whatever the header claims.
    size_t out_len = h.unpacked_length < 65536 ? h.unpacked_length : 65536;
    std::vector<uint8_t> out(out_len + 1, 0xEE);
    LzssStatus st = LzssDecode(member.data(), member.size(), out.data(), out_len);
    if (out[out_len] != 0xEE) std::abort();
    if (st == LzssStatus::kOk && out_len > LzssMaxUnpackedLength(h.packed_length)) std::abort();
    WindowedEqual(member, h, out, out_len, st);
  } else {
    uint8_t out[16];
    if (LzssDecode(member.data(), member.size(), out, sizeof(out)) != LzssStatus::kTruncated) std::abort();
  }

  std::vector<uint8_t> packed = LzssPack(data, size);
  if (!IsLzssMember(packed.data(), packed.size())) std::abort();
  std::vector<uint8_t> back(size);
  if (LzssDecode(packed.data(), packed.size(), back.data(), back.size()) != LzssStatus::kOk) std::abort();
  if (size > 0 && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
