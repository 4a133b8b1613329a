// Character classes of code page 932, from our own tables (never the host
// locale): single bytes by the plain ASCII table plus half-width kana, lead
// and trail bytes; double-byte codes (lead byte in the high 8 bits) by the
// fixed ranges of the code page.
#pragma once

#include <cstdint>

enum Cp932ByteClass : uint16_t {
  kCcUpper = 1 << 0,      // A-Z
  kCcLower = 1 << 1,      // a-z
  kCcDigit = 1 << 2,      // 0-9
  kCcPunct = 1 << 3,      // 0x21-0x2F, 0x3A-0x40, 0x5B-0x60, 0x7B-0x7E
  kCcSpace = 1 << 4,      // 0x09-0x0D, 0x20
  kCcCntrl = 1 << 5,      // 0x00-0x1F, 0x7F
  kCcXdigit = 1 << 6,     // 0-9, A-F, a-f
  kCcBlank = 1 << 7,      // 0x20, the one printable non-graphic
  kCcKana = 1 << 8,       // half-width kana 0xA6-0xDF
  kCcKanaPunct = 1 << 9,  // kana punctuation 0xA1-0xA5
  kCcLead = 1 << 10,      // lead byte 0x81-0x9F, 0xE0-0xFC
  kCcTrail = 1 << 11,     // trail byte 0x40-0x7E, 0x80-0xFC
};

constexpr uint16_t kCcAlpha = kCcUpper | kCcLower;
constexpr uint16_t kCcAlnum = kCcAlpha | kCcDigit;
constexpr uint16_t kCcGraph = kCcAlnum | kCcPunct;
constexpr uint16_t kCcPrint = kCcGraph | kCcBlank;

// The classes of one byte.
uint16_t Cp932ByteClasses(uint8_t b);
// Whether the byte belongs to any class of `mask`.
inline bool Cp932ByteIs(uint8_t b, uint16_t mask) { return (Cp932ByteClasses(b) & mask) != 0; }

// Double-byte tests on a 16-bit code. Codes below 256 are single bytes and
// are classified as such.
bool Cp932IsLegal(uint32_t c);     // lead byte high, trail byte low
bool Cp932IsAlpha(uint32_t c);     // single: letter or half-width kana
bool Cp932IsDigit(uint32_t c);     // single 0-9, full-width 0x824F-0x8258
bool Cp932IsHira(uint32_t c);      // 0x829F-0x82F1
bool Cp932IsKata(uint32_t c);      // 0x8340-0x837E, 0x8380-0x8396
bool Cp932IsNonKanji(uint32_t c);  // legal, below 0x889F
bool Cp932IsKanji1(uint32_t c);    // legal, 0x889F-0x9872
bool Cp932IsKanji2(uint32_t c);    // legal, 0x989F-0xEAA4
bool Cp932IsLower(uint32_t c);
bool Cp932IsUpper(uint32_t c);
bool Cp932IsPrint(uint32_t c);
bool Cp932IsSpace(uint32_t c);   // single white space, full-width space 0x8140
bool Cp932IsSymbol(uint32_t c);  // 0x8141-0x817E, 0x8180-0x81AC

// Case mapping of letters: single-byte A-Z / a-z and the double-byte
// full-width Latin, Greek and Cyrillic letters. Other codes are unchanged.
uint32_t Cp932ToLower(uint32_t c);
