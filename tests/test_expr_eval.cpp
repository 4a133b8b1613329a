// The expression machine: byte code vectors, the defined arithmetic, and
// expressions that must fault instead of reading or writing outside memory.
#include <gtest/gtest.h>

#include <climits>

#include "script/expression.h"
#include "script/operands.h"
#include "script_harness.h"

namespace {

// Evaluates `code` as the operand of an instruction that holds exactly it.
ExprResult EvalBytes(ScriptRun& r, const std::vector<uint8_t>& code) {
  // The bytes are the bare expression with no opcode or size in front, so the position is set by
  // hand: pc on the first byte and end just behind the last. Evaluate is called directly and no
  // step runs. The end set here is the limit that the cut expressions in BadExpressionsFault run
  // into.
  EXPECT_TRUE(r.LoadBytes(code));
  ExecState& x = r.e.script.exec;
  x.instr = 0;
  x.pc = 0;
  x.end = static_cast<uint32_t>(code.size());
  return Evaluate(r.e);
}

// A ref of -1 means that the result is a plain value. Otherwise it is the number of the variable
// that the result stands for, which an assignment needs as its target.
struct ExprCase {
  const char* name;
  std::vector<uint8_t> code;
  int32_t value;
  int32_t ref;
};

// Operands are pushed from left to right and a binary operator replaces the upper two with its
// result. So -7, 2, div gives -3 and mod gives -1, which fit together as -3 * 2 - 1 = -7. The
// chain 0xF0 and 0x3C is 0x30, xor 0x0F is 0x3F, or 0x100 is 0x13F. Expr closes the code with the
// 0 byte that ends an expression; Cat, used further down, does not.
TEST(ExprEval, Vectors) {
  const std::vector<uint8_t> add{0x8b}, sub{0x8c}, mul{0x88}, div{0x89}, mod{0x8a}, shl{0x8d}, shr{0x8e};
  const ExprCase cases[] = {
      {"assign returns the value", Expr({V(5), C(7), {0x9b}}), 7, -1},
      {"signed division truncates", Expr({C(-7), C(2), div}), -3, -1},
      {"remainder has the sign of second", Expr({C(-7), C(2), mod}), -1, -1},
      {"arithmetic right shift", Expr({C(-8), C(1), shr}), -4, -1},
      {"shift count and 31", Expr({C(1), C(33), shl}), 2, -1},
      {"variable reference", Expr({V(10)}), 0, 10},
      {"0x82 drops the reference", Expr({V(10), {0x82}}), 0, -1},
      {"indirection", Expr({C(12), {0x87}}), 0, 12},
      {"0x86 gives the variable number", Expr({V(4), {0x86}}), 4, -1},
      {"unassigned codes are ignored", Expr({C(3), {0x50}, C(4), {0x9a}, add}), 7, -1},
      {"empty expression", Expr({}), 0, -1},
      {"division by 0", Expr({C(5), C(0), div}), 0, -1},
      {"remainder by 0", Expr({C(5), C(0), mod}), 0, -1},
      {"INT_MIN / -1", Expr({C(INT32_MIN), C(-1), div}), INT32_MIN, -1},
      {"INT_MIN % -1", Expr({C(INT32_MIN), C(-1), mod}), 0, -1},
      {"addition wraps", Expr({C(INT32_MAX), C(1), add}), INT32_MIN, -1},
      {"subtraction wraps", Expr({C(INT32_MIN), C(1), sub}), INT32_MAX, -1},
      {"multiplication keeps the low 32 bits", Expr({C(0x10001), C(0x10001), mul}), 0x20001, -1},
      {"INT_MIN * -1", Expr({C(INT32_MIN), C(-1), mul}), INT32_MIN, -1},
      {"negation of INT_MIN", Expr({C(INT32_MIN), {0x83}}), INT32_MIN, -1},
      {"shift left by -1 is by 31", Expr({C(1), C(-1), shl}), INT32_MIN, -1},
      {"shift right of INT_MIN by 31", Expr({C(INT32_MIN), C(31), shr}), -1, -1},
      {"not", Expr({C(0), {0x84}}), -1, -1},
      {"logical not", Expr({C(5), {0x85}}), 0, -1},
      {"signed >=", Expr({C(-1), C(1), {0x8f}}), 0, -1},
      {">", Expr({C(2), C(1), {0x90}}), 1, -1},
      {"<=", Expr({C(1), C(1), {0x91}}), 1, -1},
      {"<", Expr({C(1), C(1), {0x92}}), 0, -1},
      {"==", Expr({C(3), C(3), {0x93}}), 1, -1},
      {"!=", Expr({C(3), C(3), {0x94}}), 0, -1},
      {"and xor or", Expr({C(0xF0), C(0x3C), {0x95}, C(0x0F), {0x96}, C(0x100), {0x97}}), 0x13F, -1},
      {"logical and", Expr({C(2), C(0), {0x98}}), 0, -1},
      {"logical or", Expr({C(0), C(-3), {0x99}}), 1, -1},
      {"operators clear the reference", Expr({V(1), C(0), add}), 0, -1},
      {"chained assignment", Expr({V(1), V(2), C(9), {0x9b}, {0x9b}}), 9, -1},
  };
  for (const ExprCase& c : cases) {
    ScriptRun r;
    ExprResult got = EvalBytes(r, c.code);
    EXPECT_EQ(got.value, c.value) << c.name;
    EXPECT_EQ(got.ref, c.ref) << c.name;
    // Division by 0 and the wrapping cases count as ordinary results, so they must leave the fault
    // flag clear as well.
    EXPECT_FALSE(r.e.script.exec.fault) << c.name;
    EXPECT_EQ(r.Pc(), c.code.size()) << c.name << ": the pointer ends after the 0 byte";
  }
}

TEST(ExprEval, AssignmentsStoreAndVariablesLoad) {
  ScriptRun r;
  // The first 0x9b stores 9 in v[2] and leaves the value 9 on the stack, where the second one
  // finds it together with the reference to v[1]. Without a value left behind, assignments could
  // not be chained.
  EvalBytes(r, Expr({V(1), V(2), C(9), {0x9b}, {0x9b}}));
  EXPECT_EQ(r.Var(1), 9);
  EXPECT_EQ(r.Var(2), 9);
  r.SetVar(12, 77);
  r.SetVar(77, 5);
  ExecState& x = r.e.script.exec;
  std::vector<uint8_t> code = Expr({V(12), {0x87}});  // v[v[12]]
  // The text is exchanged inside the same run, so v[12] = 77 and v[77] = 5 are still in place. The
  // end has to be set again because this code is shorter than the one before. The reference that
  // comes back is 77, the variable finally reached, and not 12.
  r.text->bytes = code;
  SetCurrentText(x, r.text, 0);
  x.end = static_cast<uint32_t>(code.size());
  ExprResult got = Evaluate(r.e);
  EXPECT_EQ(got.value, 5);
  EXPECT_EQ(got.ref, 77);
  // The engine settings hold their defaults.
  EXPECT_EQ(r.Var(1000), 256);
  EXPECT_EQ(r.Var(1002), 0xFFFFFF);
  EXPECT_EQ(r.Var(1009), 252);
  EXPECT_EQ(r.Var(1020), 3);
  EXPECT_EQ(r.Var(1024), 0);
}

struct FaultCase {
  const char* name;
  std::vector<uint8_t> code;
  const char* box;  // UTF-8, without the script name
};

TEST(ExprEval, BadExpressionsFault) {
  // 1024 immediates are one more than the stack takes, as DeepestExpressionFits shows with 1023.
  // The closing 0 byte leaves the depth as the only error in this code.
  std::vector<uint8_t> deep;
  for (int i = 0; i < 1024; ++i) {
    auto c = C(i);
    deep.insert(deep.end(), c.begin(), c.end());
  }
  deep.push_back(0);
  const FaultCase cases[] = {
      {"variable beyond the table", Expr({V(99999999)}), "変数の番号が範囲外です"},
      {"variable number with the sign bit", Expr({V(0x80000000u)}), "変数の番号が範囲外です"},
      {"indirection to a negative number", Expr({C(-1), {0x87}}), "変数の番号が範囲外です"},
      {"indirection beyond the table", Expr({C(8000), {0x87}}), "変数の番号が範囲外です"},
      {"assignment to a value", Expr({C(1), C(2), {0x9b}}), "代入先が変数ではありません"},
      {"assignment without operands", Expr({C(1), {0x9b}}), "式の演算に値がありません"},
      {"binary operator with one operand", Expr({C(1), {0x8b}}), "式の演算に値がありません"},
      {"unary operator on nothing", Expr({{0x83}}), "式の演算に値がありません"},
      {"1024 entries", deep, "式が深すぎます (stack overflow)"},
      {"no end byte", Cat({C(1), C(2)}), "命令の終わりを越えて operand を読もうとしました"},
      {"immediate cut short", {0x01, 0x05, 0x00}, "命令の終わりを越えて operand を読もうとしました"},
  };
  for (const FaultCase& c : cases) {
    ScriptRun r;
    // A fault gives the value 0 whatever was on the stack before, raises a single box and stops
    // the script, even though Evaluate was called without a step.
    ExprResult got = EvalBytes(r, c.code);
    EXPECT_TRUE(r.e.script.exec.fault) << c.name;
    EXPECT_EQ(got.value, 0) << c.name;
    ASSERT_EQ(r.BoxCount(), 1u) << c.name;
    EXPECT_EQ(r.BoxText(0), std::string(c.box) + " (TEST.SO4)") << c.name;
    EXPECT_TRUE(r.Stopped()) << c.name;
  }
}

// The other side of the depth limit: 1023 ones fill the stack, and 1022 additions, each turning
// two entries into one, leave the single value 1023.
TEST(ExprEval, DeepestExpressionFits) {
  std::vector<uint8_t> code;
  for (int i = 0; i < 1023; ++i) {
    auto c = C(1);
    code.insert(code.end(), c.begin(), c.end());
  }
  for (int i = 0; i < 1022; ++i) code.push_back(0x8b);
  code.push_back(0);
  ScriptRun r;
  EXPECT_EQ(EvalBytes(r, code).value, 1023);
  EXPECT_FALSE(r.e.script.exec.fault);
}

}  // namespace
