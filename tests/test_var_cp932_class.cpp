// The character-class tables of code page 932.
#include <gtest/gtest.h>

#include "script/cp932_class.h"

// Checks the byte and two-byte classification of code page 932 and its lower-casing. Single bytes
// are looked up as a bit mask, while the other predicates take a whole code with the lead byte in
// the high half, and several are also probed with plain one-byte codes. The table-driven tests
// print the failing code in hex, which identifies the row.
TEST(Cp932Class, SingleBytes) {
  struct Case {
    int b;
    uint16_t yes, no;
  } cases[] = {
      {'A', kCcUpper | kCcXdigit, kCcLower | kCcDigit | kCcPunct},
      {'g', kCcLower, kCcXdigit | kCcUpper},
      {'7', kCcDigit | kCcXdigit, kCcAlpha},
      {'_', kCcPunct, kCcAlnum},
      {' ', kCcSpace | kCcBlank, kCcCntrl | kCcPunct},
      {'\t', kCcSpace | kCcCntrl, kCcBlank},
      {0x7F, kCcCntrl, kCcPunct | kCcTrail},
      {0x80, kCcTrail, kCcLead | kCcKana},
      {0x82, kCcLead | kCcTrail, kCcKana},
      {0xA1, kCcKanaPunct | kCcTrail, kCcKana | kCcLead},
      {0xA6, kCcKana | kCcTrail, kCcKanaPunct},
      {0xDF, kCcKana | kCcTrail, kCcLead},
      {0xE0, kCcLead | kCcTrail, kCcKana},
      {0xFD, 0, kCcLead | kCcTrail},
  };
  for (const Case& c : cases) {
    const uint16_t got = Cp932ByteClasses(static_cast<uint8_t>(c.b));
    // Every bit of yes must be set, so a row with yes 0, such as 0xFD, is judged by its no mask
    // alone; bits in neither mask go unchecked.
    EXPECT_EQ(got & c.yes, c.yes) << std::hex << c.b;
    EXPECT_EQ(got & c.no, 0) << std::hex << c.b;
  }
}

TEST(Cp932Class, DoubleByteCodes) {
  EXPECT_TRUE(Cp932IsHira(0x82A0));   // あ
  EXPECT_FALSE(Cp932IsHira(0x8341));  // ア
  EXPECT_TRUE(Cp932IsKata(0x8341));
  EXPECT_FALSE(Cp932IsKata(0x837F));  // the hole in the katakana row
  EXPECT_TRUE(Cp932IsDigit(0x8250));  // full-width 1
  EXPECT_TRUE(Cp932IsDigit('5'));
  EXPECT_TRUE(Cp932IsKanji1(0x889F));  // 亜
  // 0x989F belongs to the second kanji group alone, so the two predicates must not overlap there.
  EXPECT_FALSE(Cp932IsKanji1(0x989F));
  EXPECT_TRUE(Cp932IsKanji2(0x989F));
  EXPECT_TRUE(Cp932IsNonKanji(0x8140));
  EXPECT_FALSE(Cp932IsLegal(0x8120));  // 0x20 is no trail byte
  EXPECT_FALSE(Cp932IsLegal('A'));
  EXPECT_TRUE(Cp932IsSpace(0x8140));
  EXPECT_FALSE(Cp932IsSpace(0x8141));
  EXPECT_TRUE(Cp932IsSymbol(0x8141));
  EXPECT_TRUE(Cp932IsUpper(0x8260));  // full-width A
  EXPECT_TRUE(Cp932IsLower(0x8281));  // full-width a
  EXPECT_TRUE(Cp932IsAlpha(0x82A0));
  EXPECT_TRUE(Cp932IsAlpha(0xB1));  // half-width kana
  EXPECT_FALSE(Cp932IsAlpha(0x8140));
  EXPECT_TRUE(Cp932IsPrint(0xA1));
  EXPECT_FALSE(Cp932IsPrint(0x80));
}

// The distance to lower case varies: Cyrillic 0x844E moves by 0x30 to 0x847E, but 0x844F moves by
// 0x31 to 0x8480, because 0x7F is no trail byte.
TEST(Cp932Class, CaseFolding) {
  struct Case {
    uint32_t in, out;
  } cases[] = {
      {'A', 'a'},       {'z', 'z'},       {'@', '@'},       {0x8260, 0x8281}, {0x8279, 0x829A},  // full-width A, Z
      {0x839F, 0x83BF},                                                                          // Greek Alpha
      {0x8440, 0x8470}, {0x844E, 0x847E}, {0x844F, 0x8480}, {0x8460, 0x8491},                    // Cyrillic
      {0x82A0, 0x82A0},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932ToLower(c.in), c.out) << std::hex << c.in;
}
