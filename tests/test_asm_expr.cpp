// Infix expressions compile to the engine's expression code.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "assembler.h"

namespace {

// Takes ints so that the tables can mix numbers and characters without casts; each value is cut to
// its low 8 bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// The operands of `eval` are expressions: the instruction body is the code.
std::vector<uint8_t> ExprCode(const std::string& expr) {
  std::vector<uint8_t> out;
  std::string error;
  AssembleOptions o;
  o.append_end = false;
  // This check is not fatal because ASSERT macros cannot be used in a function that returns a
  // value. The size test below covers the failed case, where no 4-byte header (opcode, then
  // length) is there to skip.
  EXPECT_TRUE(Assemble("eval " + expr, "t.s4a", o, &out, &error)) << expr << ": " << error;
  if (out.size() < 4) return {};
  return std::vector<uint8_t>(out.begin() + 4, out.end());
}

struct ExprCase {
  const char* source;
  std::vector<uint8_t> code;
};

TEST(AsmExpr, CompilesToTheEngineCode) {
  // Operands come before their operator and a 0 ends the code. 0x01 carries a 32-bit little-endian
  // constant and 0x02 a variable with a constant index. A minus directly before a number is folded
  // into it, so -7 becomes f9 ff ff ff, while -(5) keeps its operator, 0x83. Likewise v[10] uses
  // the short form, but the parentheses in v[(12)] select the computed one: the constant 12, then
  // 0x87.
  const ExprCase cases[] = {
      {"v[5] = 7", Bytes({0x02, 5, 0, 0, 0, 0x01, 7, 0, 0, 0, 0x9b, 0})},
      {"-7 / 2", Bytes({0x01, 0xf9, 0xff, 0xff, 0xff, 0x01, 2, 0, 0, 0, 0x89, 0})},
      {"-7 % 2", Bytes({0x01, 0xf9, 0xff, 0xff, 0xff, 0x01, 2, 0, 0, 0, 0x8a, 0})},
      {"-8 >> 1", Bytes({0x01, 0xf8, 0xff, 0xff, 0xff, 0x01, 1, 0, 0, 0, 0x8e, 0})},
      {"1 << 33", Bytes({0x01, 1, 0, 0, 0, 0x01, 33, 0, 0, 0, 0x8d, 0})},
      {"v[10]", Bytes({0x02, 10, 0, 0, 0, 0})},
      {"value(v[10])", Bytes({0x02, 10, 0, 0, 0, 0x82, 0})},
      {"v[(12)]", Bytes({0x01, 12, 0, 0, 0, 0x87, 0})},
      {"&v[4]", Bytes({0x02, 4, 0, 0, 0, 0x86, 0})},
      {"v[v[1] + 2]", Bytes({0x02, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x8b, 0x87, 0})},
      {"-(5)", Bytes({0x01, 5, 0, 0, 0, 0x83, 0})},
      {"~0x10", Bytes({0x01, 0x10, 0, 0, 0, 0x84, 0})},
      {"!v[2]", Bytes({0x02, 2, 0, 0, 0, 0x85, 0})},
      {"-2147483648", Bytes({0x01, 0, 0, 0, 0x80, 0})},
      {"0xFFFFFFFF", Bytes({0x01, 0xff, 0xff, 0xff, 0xff, 0})},
      // Precedence and associativity are C's.
      {"1 + 2 * 3", Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x01, 3, 0, 0, 0, 0x88, 0x8b, 0})},
      {"(1 + 2) * 3", Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x8b, 0x01, 3, 0, 0, 0, 0x88, 0})},
      {"1 - 2 - 3", Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x8c, 0x01, 3, 0, 0, 0, 0x8c, 0})},
      {"1 - -2", Bytes({0x01, 1, 0, 0, 0, 0x01, 0xfe, 0xff, 0xff, 0xff, 0x8c, 0})},
      {"1 < 2 == 3 >= 4",
       Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x92, 0x01, 3, 0, 0, 0, 0x01, 4, 0, 0, 0, 0x8f, 0x93, 0})},
      {"1 | 2 ^ 3 & 4",
       Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x01, 3, 0, 0, 0, 0x01, 4, 0, 0, 0, 0x95, 0x96, 0x97, 0})},
      {"1 || 2 && 3", Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x01, 3, 0, 0, 0, 0x98, 0x99, 0})},
      {"1 > 2 != 3 <= 4",
       Bytes({0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0x90, 0x01, 3, 0, 0, 0, 0x01, 4, 0, 0, 0, 0x91, 0x94, 0})},
      // Chained assignment nests to the right.
      {"v[1] = v[2] = 3", Bytes({0x02, 1, 0, 0, 0, 0x02, 2, 0, 0, 0, 0x01, 3, 0, 0, 0, 0x9b, 0x9b, 0})},
  };
  for (const ExprCase& c : cases) EXPECT_EQ(ExprCode(c.source), c.code) << c.source;
}

TEST(AsmExpr, LabelsAreImmediateOffsets) {
  std::vector<uint8_t> out;
  std::string error;
  AssembleOptions o;
  o.append_end = false;
  ASSERT_TRUE(Assemble("goto_expr @there\nthere:\n", "t.s4a", o, &out, &error)) << error;
  // goto_expr is 4 + 6 bytes; the label is at 10.
  EXPECT_EQ(out, Bytes({0x40, 0x02, 10, 0, 0x01, 10, 0, 0, 0, 0}));
  std::map<std::string, uint32_t> found;
  o.labels = &found;
  ASSERT_TRUE(Assemble("a:\nend\nb: c:\n", "t.s4a", o, &out, &error));
  // `end` takes 4 bytes, so b and c, which share a position, are both 4.
  EXPECT_EQ(found, (std::map<std::string, uint32_t>{{"a", 0}, {"b", 4}, {"c", 4}}));
  // Stops later calls from writing into `found`.
  o.labels = nullptr;
  // Word operands take an addend: the file name inside a data instruction.
  ASSERT_TRUE(
      Assemble("gosub_text_table 0, @names+4, @names-2\nnames:\n.op 0x1000, str \"A\"\n", "t.s4a", o, &out, &error))
      << error;
  // The instruction is 4 header bytes, 6 for the expression 0 and two 4-byte words, 18 in all, so
  // `names` is 18. Adding 4 gives 22, the first byte of the string behind the next header;
  // subtracting 2 gives 16.
  EXPECT_EQ(out, Bytes({0x44, 0x02, 18, 0, 0x01, 0, 0, 0, 0, 0, 22, 0, 0, 0, 16, 0, 0, 0, 0x00, 0x10, 6, 0, 'A', 0}));
}

TEST(AsmExpr, MalformedExpressionsAreErrors) {
  // The two numbers mark the limits from outside: -2147483648 and 0xFFFFFFFF compile in the table
  // above, and one step beyond either is refused.
  const char* bad[] = {"1 +", "(1", "v[1", "v[]", "value 1", "x", "4294967296", "-2147483649", "1 $ 2", "@", "12ab"};
  for (const char* src : bad) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(Assemble(std::string("eval ") + src, "e.s4a", {}, &out, &error)) << src;
    EXPECT_EQ(error.rfind("e.s4a:1:", 0), 0u) << src << " -> " << error;
  }
}

}  // namespace
