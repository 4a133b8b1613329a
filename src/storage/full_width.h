// The full-width forms of code page 932's single-byte characters: ASCII
// 0x20-0x7E and the half-width katakana 0xA1-0xDF.
#pragma once

#include <cstddef>
#include <cstdint>

// The double-byte form of a single byte (high byte first in the result's
// high 8 bits), or 0 when it has none (control characters, 0x7F, 0x80,
// 0xA0, 0xE0 and up).
uint16_t FullWidthOf(uint8_t b);
// Copies the NUL-terminated src (at most src_len bytes) into dst, each
// single byte with a full-width form replaced by it, double-byte characters
// and bytes without a form unchanged; NUL-terminated, cut on a character
// boundary to fit cap. Returns the bytes written before the NUL. cap 0
// writes nothing.
size_t ToFullWidth(const uint8_t* src, size_t src_len, uint8_t* dst, size_t cap);
