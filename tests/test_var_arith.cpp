// Two-operand arithmetic, division guards and the random generator.
#include <climits>
#include <string>

#include "platform/civil_time.h"
#include "test_var_run.h"

namespace {

// Runs short scripts through VarRun and compares the variables they leave with fixed numbers. The
// arithmetic tests pin down 32-bit wrap-around, signed against unsigned division and the results
// for a zero divisor. The random tests depend on order: a draw advances the generator state, so
// seeding and earlier draws decide what later ones give.
struct ArithCase {
  const char* line;  // computes into v[1]
  int32_t want;
};

// Results keep the low 32 bits: 65536 * 65536 is 2^32, so 0. The unsigned forms read -1 as
// 4294967295, which gives 2147483647 for / 2 and 5 for % 10, while let_div truncates -1 / 2 to 0.
TEST(VarArith, TwoOperandCommands) {
  const ArithCase cases[] = {
      {"let v[1], 5 + 2", 7},
      {"let_not v[1], 0", -1},
      {"let_neg v[1], -2147483648", INT32_MIN},
      {"let_shl v[1], 1, 33", 2},  // counts are taken & 31
      {"let_shr v[1], -8, 1", -4},
      {"let_rol v[1], 0x40000000, 1", INT32_MIN},
      {"let_rol v[1], 0x80000000, 1", -1},  // the right part copies the sign in
      {"let_rol v[1], 0x12345678, 0", 0x12345678},
      {"let_rol v[1], 0x12345678, 32", 0x12345678},
      {"let_ror v[1], 1, 1", INT32_MIN},
      {"let_ror v[1], 2, 1", 1},
      {"let_and v[1], 12, 10", 8},
      {"let_or v[1], 12, 10", 14},
      {"let_lxor v[1], 1, 0", 1},
      {"let_lxor v[1], 0, 1", 1},
      {"let_lxor v[1], 1, 1", 0},
      {"let_lxor v[1], 0, 0", 0},
      {"let_lxor v[1], 2, 0", 0},
      {"let_bitset v[1], 0, 31", INT32_MIN},
      {"let_bitset v[1], 0, 32", 1},
      {"let_bitclear v[1], -1, 0", -2},
      {"let_add v[1], 2147483647, 1", INT32_MIN},
      {"let_sub v[1], -2147483648, 1", INT32_MAX},
      {"let_mul v[1], 65536, 65536", 0},
      {"let_mul2 v[1], -3, 7", -21},
      {"let_udiv v[1], -1, 2", 0x7FFFFFFF},
      {"let_div v[1], -1, 2", 0},
      {"let_div v[1], -7, 2", -3},
      {"let_div v[1], 5, 0", 0},
      {"let_div v[1], 0, 5", 0},
      {"let_udiv v[1], 5, 0", 0},
      {"let_umod v[1], -1, 10", 5},
      {"let_mod v[1], -7, 2", -1},
      {"let_mod v[1], 7, 0", 0},
      {"let_umod v[1], 7, 0", 0},
      {"let_div v[1], -2147483648, -1", INT32_MIN},
      {"let_mod v[1], -2147483648, -1", 0},
      {"let_word v[1], 0xDEADBEEF", static_cast<int32_t>(0xDEADBEEF)},
  };
  for (const ArithCase& c : cases) {
    VarRun r;
    r.Clean(c.line);
    EXPECT_EQ(r.Var(1), c.want) << c.line;
  }
}

// Division truncates toward zero and the remainder takes the dividend's sign: -7 is -3 * 2 + -1.
// The quotient of -2147483648 / -1 does not fit in 32 bits, so it is pinned to INT32_MIN with
// remainder 0.
TEST(VarArith, DivideGivesQuotientAndRemainder) {
  const struct {
    const char* line;
    int32_t q, r;
  } cases[] = {
      {"divide v[1], v[2], -7, 2", -3, -1},
      {"divide v[1], v[2], 7, 0", 0, 0},
      {"divide v[1], v[2], -2147483648, -1", INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    VarRun r;
    r.Clean(c.line);
    EXPECT_EQ(r.Var(1), c.q) << c.line;
    EXPECT_EQ(r.Var(2), c.r) << c.line;
  }
}

TEST(VarArith, ResultIntoANonVariableFaults) {
  VarRun r;
  // The assembler refuses such a reference; the generic form still writes it.
  r.Faults(".op 0x20c, ref value(v[1]), expr 1, expr 2\nlet v[2], 9");
  // Still 0 because the script stops at the fault, before its second line.
  EXPECT_EQ(r.Var(2), 0);
}

TEST(VarRandom, UnseededSequenceAndSeededRepeat) {
  VarRun r;
  r.Clean(
      "random v[1], 0, 32767\nrandom v[2], 32767, 0\nrandom v[3], 0, 32767\n"
      "seed_random 0\nrandom v[4], 0, 32767\nrandom v[5], 0, 32767\nrandom v[6], 0, 32767\n"
      "seed_random 0\nrandom v[7], 0, 32767\n");
  // A fresh run starts as if seeded with 1, and reversed bounds use up one draw like ordered ones.
  // Seeding with 0 restarts the sequence, so v[7] repeats v[4].
  EXPECT_EQ(r.Var(1), 41);
  EXPECT_EQ(r.Var(2), 18467);
  EXPECT_EQ(r.Var(3), 6334);
  EXPECT_EQ(r.Var(4), 38);
  EXPECT_EQ(r.Var(5), 7719);
  EXPECT_EQ(r.Var(6), 21238);
  EXPECT_EQ(r.Var(7), 38);
}

// -1 seeds from the host's calendar in seconds: on the headless host its
// fixed date, so the draws repeat from run to run.
TEST(VarRandom, SeedFromTheCalendar) {
  VarRun r;
  r.Clean("seed_random -1\nrandom v[1], 0, 32767\nseed_random " + std::to_string(kHeadlessDate) +
          "\nrandom v[2], 0, 32767\nseed_random 0\nrandom v[3], 0, 32767\n");
  EXPECT_EQ(r.Var(1), r.Var(2));
  // Guards against a seed that is ignored, which would make all three draws alike.
  EXPECT_NE(r.Var(1), r.Var(3));
}

TEST(VarRandom, RangeInEitherOrderAndTheFullRange) {
  std::string src;
  for (int i = 0; i < 200; ++i) src += "random v[" + std::to_string(200 + i) + "], 5, 1\n";
  // This span holds 2^32 values, a count that is 0 in 32 bits and cannot serve as a divisor.
  src += "seed_random 1\nrandom v[1], -2147483648, 2147483647\nrandom v[2], 7, 7\n";
  VarRun r;
  r.Clean(src);
  bool seen_lo = false, seen_hi = false;
  for (int i = 0; i < 200; ++i) {
    const int32_t x = r.Var(200 + i);
    ASSERT_GE(x, 1);
    ASSERT_LE(x, 5);
    seen_lo |= x == 1;
    seen_hi |= x == 5;
  }
  EXPECT_TRUE(seen_lo && seen_hi);
  // With the state reset to 1 the first draw is 41 again: 41 above the bottom.
  EXPECT_EQ(r.Var(1), INT32_MIN + 41);
  EXPECT_EQ(r.Var(2), 7);
}

}  // namespace
