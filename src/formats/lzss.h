// LZSS-packed members: an 8-byte header (packed length, unpacked length)
// and a stream decoded through a 4096-byte ring with a fixed pre-fill.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kLzssHeaderSize = 8;
constexpr int kLzssRingSize = 4096;
constexpr int kLzssRingStart = 4096 - 18;

struct LzssHeader {
  uint32_t packed_length = 0;  // bytes after the header
  uint32_t unpacked_length = 0;
};

enum class LzssStatus { kOk, kTruncated };

// Reads the header; false when fewer than 8 bytes are given.
bool ReadLzssHeader(const uint8_t* member, size_t member_len, LzssHeader* out);

// Fills the 4096-byte ring with the pre-fill pattern.
void FillLzssRing(uint8_t ring[kLzssRingSize]);

// Decodes the stream of a packed member into out (out_len bytes, normally
// the header's unpacked length). Never reads past min(member_len, 8 +
// packed length) and never writes past out_len. When the stream ends before
// the output is complete the rest of the output is zero-filled and the
// result is kTruncated.
LzssStatus LzssDecode(const uint8_t* member, size_t member_len, uint8_t* out, size_t out_len);

// Decodes a bare stream (no header) of in_len bytes into out. Stops where
// the stream ends; *produced (optional) receives the bytes written, and the
// rest of the output is left untouched.
LzssStatus LzssDecodeStream(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len, size_t* produced);

// Decoding a window at a time, for outputs too large to hold at once: c.i
// input bytes read, c.o output bytes made, the next going to c.d, with the
// min(c.o, 4096) bytes made before it readable just before c.d. Each call
// writes at most `room` bytes from c.d on and never past out_len in all; a
// room below kLzssWindowMinRoom decodes nothing. True while more can
// follow; false when the output is complete or the stream has ended (c.o <
// out_len then: truncated).
struct LzssCursor {
  size_t i = 0;
  size_t o = 0;
  uint8_t* d = nullptr;
};
constexpr size_t kLzssWindowMinRoom = 1024;
bool LzssDecodeWindow(const uint8_t* in, size_t in_len, LzssCursor& c, size_t out_len, size_t room,
                      const uint8_t ring[kLzssRingSize]);

// True when the first word equals the length minus 8: the test by which a
// loader recognises a packed file.
bool IsLzssMember(const uint8_t* data, size_t len);

// The most output a stream of packed_length bytes can produce (eight
// 18-byte matches per 17-byte group; a short last group ends in a literal
// when a byte is left over). A header that claims more is damaged; callers
// check it before allocating the output.
uint64_t LzssMaxUnpackedLength(uint64_t packed_length);
