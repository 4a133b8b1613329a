/*
 * Classifies code page 932 characters and maps letters to lower case. A table built at compile
 * time holds a set of class bits for each byte value, and the tests that accept single bytes look
 * codes below 256 up in it. Double-byte codes are compared with fixed ranges, while Cp932IsLegal
 * uses the same table to check their lead and trail bytes separately. No function here keeps
 * state.
 */
#include "script/cp932_class.h"

#include <array>

namespace {

// The classes overlap, so bits are added and never exclude each other: 'A' (0x41) is an upper-case
// letter, a hex digit and a possible trail byte at once.
constexpr uint16_t ClassesOf(int b) {
  uint16_t c = 0;
  if (b >= 'A' && b <= 'Z') c |= kCcUpper;
  if (b >= 'a' && b <= 'z') c |= kCcLower;
  if (b >= '0' && b <= '9') c |= kCcDigit | kCcXdigit;
  if ((b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f')) c |= kCcXdigit;
  if ((b >= 0x21 && b <= 0x2F) || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E))
    c |= kCcPunct;
  if ((b >= 0x09 && b <= 0x0D) || b == 0x20) c |= kCcSpace;
  if (b == 0x20) c |= kCcBlank;
  if (b <= 0x1F || b == 0x7F) c |= kCcCntrl;
  if (b >= 0xA6 && b <= 0xDF) c |= kCcKana;
  if (b >= 0xA1 && b <= 0xA5) c |= kCcKanaPunct;
  if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) c |= kCcLead;
  if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) c |= kCcTrail;
  return c;
}

constexpr std::array<uint16_t, 256> kTable = [] {
  std::array<uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = ClassesOf(b);
  return t;
}();

bool In(uint32_t c, uint32_t lo, uint32_t hi) { return c >= lo && c <= hi; }

// Double-byte letters with case: full-width Latin, Greek, Cyrillic. The
// Cyrillic lower-case row skips 0x847F, which is no character.
bool DbUpper(uint32_t c) { return In(c, 0x8260, 0x8279) || In(c, 0x839F, 0x83B6) || In(c, 0x8440, 0x8460); }
bool DbLower(uint32_t c) {
  return In(c, 0x8281, 0x829A) || In(c, 0x83BF, 0x83D6) || In(c, 0x8470, 0x847E) || In(c, 0x8480, 0x8491);
}

}  // namespace

uint16_t Cp932ByteClasses(uint8_t b) { return kTable[b]; }

bool Cp932IsLegal(uint32_t c) {
  // The limit must be tested before the casts, which would drop the higher bits and let 0x18260
  // pass as 0x8260. A single-byte code fails because its high byte is 0, which is no lead byte.
  return c < 0x10000 && Cp932ByteIs(static_cast<uint8_t>(c >> 8), kCcLead) &&
         Cp932ByteIs(static_cast<uint8_t>(c), kCcTrail);
}

bool Cp932IsAlpha(uint32_t c) {
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcAlpha | kCcKana);
  // Letters of the double-byte set: Latin, Greek, Cyrillic, kana and kanji.
  return Cp932IsLegal(c) &&
         (DbUpper(c) || DbLower(c) || Cp932IsHira(c) || Cp932IsKata(c) || Cp932IsKanji1(c) || Cp932IsKanji2(c));
}

bool Cp932IsDigit(uint32_t c) {
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcDigit);
  return In(c, 0x824F, 0x8258);
}

bool Cp932IsHira(uint32_t c) { return In(c, 0x829F, 0x82F1); }
bool Cp932IsKata(uint32_t c) { return In(c, 0x8340, 0x837E) || In(c, 0x8380, 0x8396); }
bool Cp932IsNonKanji(uint32_t c) { return Cp932IsLegal(c) && c < 0x889F; }
// The range alone is too wide, as it also spans codes with an invalid trail byte: 0x897F lies
// inside it but is not legal.
bool Cp932IsKanji1(uint32_t c) { return Cp932IsLegal(c) && In(c, 0x889F, 0x9872); }
bool Cp932IsKanji2(uint32_t c) { return Cp932IsLegal(c) && In(c, 0x989F, 0xEAA4); }

bool Cp932IsLower(uint32_t c) {
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcLower);
  return DbLower(c);
}

bool Cp932IsUpper(uint32_t c) {
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcUpper);
  return DbUpper(c);
}

bool Cp932IsPrint(uint32_t c) {
  // Tab and the other control characters are white space but not printable; of the white space
  // only 0x20 carries kCcBlank.
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcPrint | kCcKana | kCcKanaPunct);
  return Cp932IsLegal(c);
}

bool Cp932IsSpace(uint32_t c) {
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcSpace);
  return c == 0x8140;
}

// Starts just after the full-width space 0x8140, and leaves out 0x817F, whose low byte cannot be a
// trail byte.
bool Cp932IsSymbol(uint32_t c) { return In(c, 0x8141, 0x817E) || In(c, 0x8180, 0x81AC); }

uint32_t Cp932ToLower(uint32_t c) {
  if (c < 256) return Cp932ByteIs(static_cast<uint8_t>(c), kCcUpper) ? c + 0x20 : c;
  if (In(c, 0x8260, 0x8279)) return c + 0x21;
  if (In(c, 0x839F, 0x83B6)) return c + 0x20;
  // The lower-case row has a hole at 0x847F, so letters from there on shift by one more: 0x844E
  // becomes 0x847E, but 0x844F becomes 0x8480 and 0x8460 becomes 0x8491. DbLower has the same
  // hole.
  if (In(c, 0x8440, 0x8460)) {
    const uint32_t l = c + 0x30;
    return l >= 0x847F ? l + 1 : l;
  }
  return c;
}
