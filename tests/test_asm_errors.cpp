// Assembly errors name the file, the line and the column and say what was
// expected; one run reports every error of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler.h"

namespace {

struct ErrorCase {
  const char* source;
  const char* where;  // "FILE:LINE:COLUMN: " prefix expected
  const char* says;   // a part of the message
};

TEST(AsmErrors, NameFileLineAndWhatWasExpected) {
  const ErrorCase cases[] = {
      {"let v[1], 1\nfrobnicate 1\n", "game.s4a:2:1: ", "unknown command 'frobnicate'"},
      {"\n\nlet v[1]\n", "game.s4a:3:9: ", "expected an expression operand"},
      {"let v[1], 1, 2\n", "game.s4a:1:12: ", "expected end of line"},
      {"mes 1 \"x\"\n", "game.s4a:1:7: ", "expected ','"},
      {"mes 1, \"open\n", "game.s4a:1:13: ", "closing"},
      {"mes 1, \"a\\qb\"\n", "game.s4a:1:11: ", "unknown escape"},
      {"mes 1, \"a\\x00b\"\n", "game.s4a:1:11: ", "NUL"},
      {"goto @nowhere\n", "game.s4a:1:6: ", "undefined label 'nowhere'"},
      {"a:\nend\na:\n", "game.s4a:3:1: ", "defined twice"},
      {".op 0x10000\n", "game.s4a:1:5: ", "opcode"},
      {".op 0x200, frob 1\n", "game.s4a:1:12: ", "unknown operand kind"},
      {".bytes 0g\n", "game.s4a:1:8: ", "hex byte pairs"},
      {".frob\n", "game.s4a:1:1: ", "unknown directive"},
      {".op 0x1000, byte 256\n", "game.s4a:1:18: ", "byte value"},
      {"goto 4294967296\n", "game.s4a:1:15: ", "too large"},
      {"mixer_lib._put_mes 1, \"x\"\n", "game.s4a:1:1: ", "unknown command"},
      {"123\n", "game.s4a:1:1: ", "expected a command or a label"},
      // Certainly wrong, refused before anything runs: an assignment to a
      // value, an opcode that does not fit 16 bits.
      {"let 5, 3\n", "game.s4a:1:5: ", "expected a variable (v[N]) to assign to but found '5'"},
      {"let_add value(v[1]), 1, 2\n", "game.s4a:1:9: ", "found 'value(v[1])'"},
      {"for &v[3], 1, 2, 1\nendfor\n", "game.s4a:1:5: ", "found '&v[3]'"},
      {".op 0x10000, expr 1\n", "game.s4a:1:5: ", ".op: opcode 0x10000 is above 0xFFFF"},
  };
  for (const ErrorCase& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(Assemble(c.source, "game.s4a", {}, &out, &error)) << c.source;
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.source << " -> " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.source << " -> " << error;
    EXPECT_TRUE(out.empty());
  }
}

TEST(AsmErrors, TextWithoutCodePage932FormIsRefused) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(Assemble("mes 1, \"snow \u2603\"\n", "u.s4a", {}, &out, &error));
  EXPECT_EQ(error, "u.s4a:1:14: the string holds '\u2603' (U+2603), which code page 932 cannot write");
  // A literal '?' is text like any other.
  EXPECT_TRUE(Assemble("mes 1, \"why?\"\n", "u.s4a", {}, &out, &error)) << error;
}

TEST(AsmErrors, InstructionsAreAtMost65535Bytes) {
  std::string big(65535 - 4 - 1, 'a');  // header + string + NUL = 65535
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(Assemble("debug_print \"" + big + "\"\n", "big.s4a", {}, &out, &error)) << error;
  EXPECT_EQ(out[2] | out[3] << 8, 65535);
  EXPECT_FALSE(Assemble("\ndebug_print \"" + big + "a\"\n", "big.s4a", {}, &out, &error));
  EXPECT_EQ(error.rfind("big.s4a:2:", 0), 0u) << error;
  EXPECT_NE(error.find("65535"), std::string::npos);
}

TEST(AsmErrors, EveryErrorOfTheFileIsReported) {
  std::vector<uint8_t> out;
  std::string error;
  // A valid variable reference in both forms, then three broken lines and an
  // undefined label: each is reported once, in line order, and nothing is
  // written.
  EXPECT_FALSE(Assemble("let v[v[1]], 1\nfrob\nlet v[2]\nlet 7, 1\ngoto @x\n", "m.s4a", {}, &out, &error));
  EXPECT_EQ(error,
            "m.s4a:2:1: unknown command 'frob'\n"
            "m.s4a:3:9: let: expected an expression operand but found end of line\n"
            "m.s4a:4:5: expected a variable (v[N]) to assign to but found '7', which is not one\n"
            "m.s4a:5:6: undefined label 'x'");
  EXPECT_TRUE(out.empty());
}

TEST(AsmErrors, EndOfTextIsAppendedUnlessAskedNot) {
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(Assemble("continuous_on\n", "e.s4a", {}, &out, &error));
  EXPECT_EQ(out, (std::vector<uint8_t>{0x8f, 0, 4, 0, 0x01, 0, 4, 0}));
  AssembleOptions no_end;
  no_end.append_end = false;
  ASSERT_TRUE(Assemble("continuous_on\n", "e.s4a", no_end, &out, &error));
  EXPECT_EQ(out.size(), 4u);
  ASSERT_TRUE(Assemble(".no_end\ncontinuous_on\n", "e.s4a", {}, &out, &error));
  EXPECT_EQ(out.size(), 4u);
}

}  // namespace
