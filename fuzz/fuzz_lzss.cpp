// The decoder on arbitrary members (bounded reads, zero-filled tails), and
// pack then unpack of the input restoring it exactly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/lzss.h"
#include "lzss_pack.h"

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
