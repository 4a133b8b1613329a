// ExpandString and ParseNumberRef: the escapes in both modes, insertions of
// string variables, and the bounds on results and insertions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "script/expand.h"
#include "script_harness.h"

namespace {

// Mode 0 is the file-name mode and mode 1 the message mode. The source and the wanted result are
// raw double-byte text, so characters such as \x82\x4F are written as their two bytes.
struct ExpandCase {
  const char* name;
  const char* src;
  int mode;
  std::string want;
};

// Variables the cases use: v3 = 12, v4 = -4, v12 = 5, v5 = 99, v1 = 7,
// v6 = INT_MIN; string variable 2 at variable 100 holds "ABCD", string
// variable 3 at 200 holds "<$AR3>".
void Prepare(ScriptRun& r) {
  // An empty script is loaded first so that the variables exist. Each array base is set before its
  // string is stored, which puts the texts at variables 100 and 200.
  ASSERT_TRUE(r.Load("")) << r.error;
  r.SetVar(3, 12);
  r.SetVar(4, -4);
  r.SetVar(12, 5);
  r.SetVar(5, 99);
  r.SetVar(1, 7);
  r.SetVar(6, INT32_MIN);
  r.e.script.vars.array_base[2] = 100;
  r.SetStr(2, "ABCD");
  r.e.script.vars.array_base[3] = 200;
  r.SetStr(3, "<$AR3>");
}

// Expands into a buffer that is 8 bytes longer than the size passed on and is filled with 0x7F.
// The byte right behind the permitted size must keep that value. The conversion to std::string
// relies on ExpandString having placed a NUL within the size.
std::string Expand(ScriptRun& r, const char* src, int mode, size_t cap = 4096) {
  std::vector<char> buf(cap + 8, '\x7f');
  ExpandString(r.e, buf.data(), cap, src, mode);
  EXPECT_EQ(buf[cap], '\x7f') << "wrote past the buffer";
  return std::string(buf.data());
}

TEST(ExprExpand, Escapes) {
  // VR reads twice: $AVR12 takes v[12] = 5 and then v[5] = 99. $D writes the low byte first, so
  // 20354 = 0x4F82 comes out as 82 4F. $. separates a number from digits that follow: $AR1$.5
  // gives 7 and then 5, where $AR15 would read v[15]. In \x83`1 the backquote is the second byte
  // of a character and so inserts nothing.
  const ExpandCase cases[] = {
      {"value of a variable", "SAVE$AR3.DAT", 0, "SAVE12.DAT"},
      {"negative in file-name mode", "SAVE$AR4.DAT", 0, "SAVE-4.DAT"},
      {"negative in message mode", "SAVE$AR4.DAT", 1, "SAVE#-4.DAT"},
      {"INT_MIN", "$AR6", 0, "-2147483648"},
      {"plain number", "$A12", 0, "12"},
      {"lower-case letters", "$ar12", 0, "5"},
      {"VR", "$AVR12", 0, "99"},
      {"vR in mixed case", "$avR12", 0, "99"},
      {"full-width digits", "$N305", 0, "\x82\x52\x82\x4F\x82\x54"},
      {"full-width negative", "$NR4", 1, "\x81\x5C\x82\x53"},
      {"one-byte character", "$D65", 0, "A"},
      {"double-byte character", "$D20354", 0, "\x82\x4F"},
      {"$. ends a number", "$AR1$.5", 0, "75"},
      {"$. kept in message mode", "$AR1$.5", 1, "7$.5"},
      {"$?", "a$?b", 0, "a?b"},
      {"$? kept in message mode", "a$?b", 1, "a$?b"},
      {"$ and another letter", "$x", 0, "$x"},
      {"a trailing $", "a$", 0, "a$"},
      {"$ before a double-byte character", "$\x82\x4F", 0, "$\x82\x4F"},
      {"escape at the end writes nothing", "ab$A", 0, "ab"},
      {"failed number drops the escape", "$Ax", 0, "x"},
      {"failed number after a prefix", "$ARx", 0, "x"},
      {"a number never starts with a double-byte character", "$A\x82\x4F", 0, "\x82\x4F"},
      {"long digit runs wrap", "$A4294967298", 0, "2"},
      {"backquote inserts a string variable", "X`2Y", 0, "XABCDY"},
      {"$S", "X$S2Y", 0, "XABCDY"},
      {"inserted strings are expanded", "[`3]", 1, "[<12>]"},
      {"$P with an offset", "$P2.2", 0, "CD"},
      {"$P without an offset", "$P2", 0, "ABCD"},
      {"$P with a dot and no offset", "$P2.x", 0, "x"},
      {"double-byte characters are never escapes", "\x83`1", 0, "\x83`1"},
      {"a lead byte at the end", "a\x82", 0, "a\x82"},
  };
  for (const ExpandCase& c : cases) {
    ScriptRun r;
    Prepare(r);
    EXPECT_EQ(Expand(r, c.src, c.mode), c.want) << c.name;
    // A number that cannot be parsed is dropped quietly: $Ax leaves x and raises no box.
    EXPECT_EQ(r.BoxCount(), 0u) << c.name << ": " << r.BoxText(0);
  }
}

TEST(ExprExpand, ResultsAreCutToTheBuffer) {
  ScriptRun r;
  Prepare(r);
  // The size includes the NUL, so 5 bytes hold four characters. With 4 bytes, ab and a double-byte
  // character would need 5, and the character is left out whole. Digits and inserted strings may
  // be cut anywhere: 8 bytes hold x, ABCD and the first two letters of the next ABCD.
  EXPECT_EQ(Expand(r, "abcdefgh", 0, 5), "abcd");
  EXPECT_EQ(Expand(r, "ab\x82\x4F", 0, 4), "ab") << "a double-byte character is never split";
  EXPECT_EQ(Expand(r, "$AR6", 0, 4), "-21");
  EXPECT_EQ(Expand(r, "x`2`2`2", 0, 8), "xABCDAB");
  char one[1] = {'z'};
  ExpandString(r.e, one, 1, "abc", 0);
  EXPECT_EQ(one[0], 0);
  EXPECT_EQ(r.BoxCount(), 0u);
}

TEST(ExprExpand, StringVariableAtTheEndOfTheTable) {
  ScriptRun r;
  Prepare(r);
  int32_t last = static_cast<int32_t>(r.e.script.vars.table.size()) - 1;
  r.e.script.vars.array_base[4] = last;
  // The four letters fill the last entry completely, so only the end of the table can end the
  // string. The reader has to stop there by itself, with or without an offset.
  std::memcpy(&r.e.script.vars.table[static_cast<size_t>(last)], "WXYZ", 4);  // no NUL before the end
  EXPECT_EQ(Expand(r, "<`4>", 0), "<WXYZ>");
  EXPECT_EQ(Expand(r, "<$P4.2>", 0), "<YZ>");
  EXPECT_EQ(r.BoxCount(), 0u);
  // A source that is itself such a string variable ends there too.
  const char* src = reinterpret_cast<const char*>(&r.e.script.vars.table[static_cast<size_t>(last)]);
  EXPECT_EQ(Expand(r, src, 0), "WXYZ");
}

struct FaultCase {
  const char* name;
  const char* src;
  const char* box;
};

// The $P case adds v[6] = INT_MIN to a valid base and so lands far in front of the table. String
// variable 7 contains its own insertion and would go on for ever without the nesting limit.
// However many insertions are open at that point, just one box may appear.
TEST(ExprExpand, BadInsertionsFault) {
  const FaultCase cases[] = {
      {"string variable number beyond ArrayBase", "$S1024", "文字列変数の指定が範囲外です"},
      {"string variable area beyond the table", "`20", "文字列変数の指定が範囲外です"},
      {"$P offset before the table", "$P2.R6x", "文字列変数の指定が範囲外です"},
      {"variable beyond the table", "$AR99999999", "変数の番号が範囲外です"},
      {"a string variable that inserts itself", "`7", "文字列の挿入が 64 重を越えました"},
  };
  for (const FaultCase& c : cases) {
    ScriptRun r;
    Prepare(r);
    r.e.script.vars.array_base[4] = -100;
    r.SetStr(7, "ab`7");
    std::string got = Expand(r, c.src, 0);
    ASSERT_EQ(r.BoxCount(), 1u) << c.name;
    EXPECT_EQ(r.BoxText(0), std::string(c.box) + " (TEST.SO4)") << c.name;
    EXPECT_TRUE(r.Stopped()) << c.name;
  }
  // The self-insertion gives what it had written when it was stopped.
  ScriptRun r;
  Prepare(r);
  r.SetStr(7, "ab`7");
  std::string got = Expand(r, "`7", 0);
  EXPECT_EQ(got.size(), 2u * kMaxInsertions);  // "ab" from each open insertion
}

// The nesting is only a few levels deep and the output stays empty, so neither the depth limit nor
// the buffer size can end this; the total amount of work has to be limited too. The bases lie 100
// entries of four bytes apart, which is 400 bytes and enough for the longest text, 100 times `11
// or 300 bytes.
TEST(ExprExpand, InsertionsThatNeverEndAreStopped) {
  // Three levels of 100 insertions each of an empty string: a million
  // insertions that write nothing.
  ScriptRun r;
  Prepare(r);
  std::string fan;
  for (int i = 0; i < 100; ++i) fan += "`9";
  r.e.script.vars.array_base[8] = 3000;
  r.e.script.vars.array_base[9] = 3100;
  r.e.script.vars.array_base[10] = 3200;
  r.e.script.vars.array_base[11] = 3300;
  r.SetStr(8, fan);
  for (char& ch : fan) ch = ch == '9' ? '0' : ch;
  std::string fan10;
  for (int i = 0; i < 100; ++i) fan10 += "`10";
  r.SetStr(9, fan10);
  std::string fan11;
  for (int i = 0; i < 100; ++i) fan11 += "`11";
  r.SetStr(10, fan11);
  r.SetStr(11, "");
  Expand(r, "`8", 0);
  ASSERT_EQ(r.BoxCount(), 1u);
  EXPECT_EQ(r.BoxText(0), "文字列の展開が終わりません (TEST.SO4)");
}

// The pointer moves even when parsing fails, but only over a prefix that was recognized: R alone
// takes 1 byte and VRx takes 2, while V1 takes none because V counts only with an R behind it.
// This is why $ARx expands to x. A minus sign does not start a number, and 4294967296 is accepted
// and wraps to 0.
TEST(ExprExpand, ParseNumberRef) {
  ScriptRun r;
  Prepare(r);
  struct {
    const char* text;
    int ok;
    int32_t value;
    size_t consumed;
  } cases[] = {
      {"123x", 1, 123, 3}, {"R3,", 1, 12, 2},        {"r3", 1, 12, 2}, {"VR12", 1, 99, 4}, {"vr12", 1, 99, 4},
      {"x1", 0, 0, 0},     {"R", 0, 0, 1},           {"VRx", 0, 0, 2}, {"V1", 0, 0, 0},    {"\x82\x4F", 0, 0, 0},
      {"", 0, 0, 0},       {"4294967296", 1, 0, 10}, {"-1", 0, 0, 0},
  };
  for (auto c : cases) {
    const char* p = c.text;
    int32_t v = 0;
    EXPECT_EQ(ParseNumberRef(r.e, p, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(static_cast<size_t>(p - c.text), c.consumed) << c.text;
  }
  const char* bounded = "12345";
  int32_t v = 0;
  // The optional last argument ends the text early: two bytes of 12345 give 12, although more
  // digits follow.
  EXPECT_EQ(ParseNumberRef(r.e, bounded, &v, bounded + 2), 1);
  EXPECT_EQ(v, 12);
}

}  // namespace
