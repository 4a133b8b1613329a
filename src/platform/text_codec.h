// Code page 932 text: the lead-byte test and conversions to and from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Lead bytes of double-byte characters: 0x81-0x9F and 0xE0-0xFC. Our own
// table, never the host locale.
constexpr bool IsCp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsCp932Lead(char c) { return IsCp932Lead(static_cast<uint8_t>(c)); }

// Conversions through iconv "CP932". Bytes that do not convert become U+FFFD
// (to UTF-8) or '?' (to CP932); the conversion never fails as a whole.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
