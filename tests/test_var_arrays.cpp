// The VarTable as an array: indexed access, ranges, eval, compare_pairs,
// read_table, and the checks that keep every index inside its table.
#include "test_var_run.h"

namespace {

// Checks the commands that treat the variables as one array, through scripts whose effects are
// read back with Var. Valid scripts go through Clean, or through Prepare, SetVar and Go when
// variables need starting values. Scripts that must be refused go through Faults, often with a
// trailing let whose target staying 0 shows that the script stopped there.
TEST(VarArrays, ArrayGetAndSetSumTheirIndices) {
  VarRun r;
  // The last operand of array_set is the value and those before it are summed as the index: 20 + 3
  // stores 99 in v[23].
  r.Clean(
      "let v[15], 77\n"
      "array_get v[1], 10, 5\n"
      "array_set 20, 3, 99\n"
      "array_get v[2], 23\n");
  EXPECT_EQ(r.Var(1), 77);
  EXPECT_EQ(r.Var(23), 99);
  EXPECT_EQ(r.Var(2), 99);

  VarRun one;
  // A lone operand is the value, and the empty index sum is 0, so v[0] is written.
  one.Clean("array_set 42");
  EXPECT_EQ(one.Var(0), 42);

  VarRun none;
  none.Prepare("array_set");
  // With no operands the value is 0 as well; starting from 5 tells a written 0 from no write.
  none.SetVar(0, 5);
  none.Go();
  EXPECT_EQ(none.Var(0), 0);
}

TEST(VarArrays, IndexOutsideTheTableFaults) {
  // The harness table has 8000 variables; the 32-bit sum wraps first.
  for (const char* line : {"array_get v[1], 7999, 1", "array_get v[1], -1", "array_set 8000, 5",
                           "array_set 2147483647, 1, 5", "swap_vars v[1], v[8000]", "clear_vars v[0], v[8000]"}) {
    VarRun r;
    r.Faults(std::string(line) + "\nlet v[3], 1");
    EXPECT_EQ(r.Var(3), 0) << line;
    EXPECT_EQ(r.Var(0), 0) << line;
  }
}

TEST(VarArrays, FillCopyClearSwap) {
  VarRun r;
  // Source comes before destination in copy_vars. Copying runs upwards one element at a time, so
  // v[30..33] = 1, 2, 3, 4 becomes 1, 1, 1, 1, and v[40..43] becomes 2, 3, 4, 4. The ends of
  // clear_vars are inclusive and may be given in either order.
  r.Prepare(
      "fill_vars v[10], 3, 7, 2\n"
      "fill_vars v[20], 2\n"
      "copy_vars v[30], v[31], 3\n"     // forward overlap repeats the first value
      "copy_vars v[41], v[40], 3\n"     // backward overlap shifts down
      "copy_vars v[50], v[60], 2, 2\n"  // the destination step follows the source step
      "copy_vars v[50], v[70], 2, 2, 1\n"
      "copy_vars v[30], v[80], 0\n"
      "clear_vars v[93], v[91]\n"
      "swap_vars v[95], v[96]\n");
  // Starting values go in after Prepare and before Go; the 5s show that a fill without a value
  // writes 0.
  for (int i = 20; i < 22; ++i) r.SetVar(i, 5);
  for (int i = 0; i < 4; ++i) r.SetVar(30 + i, i + 1), r.SetVar(40 + i, i + 1);
  r.SetVar(50, 8), r.SetVar(52, 9);
  r.SetVar(80, 4);
  for (int i = 90; i < 95; ++i) r.SetVar(i, 1);
  r.SetVar(95, 1), r.SetVar(96, 2);
  r.Go();
  EXPECT_EQ(r.BoxCount(), 0u);
  // The 3 counts writes, not variables spanned, so step 2 touches v[10], v[12] and v[14].
  EXPECT_EQ((std::vector<int32_t>{r.Var(10), r.Var(11), r.Var(12), r.Var(13), r.Var(14), r.Var(15)}),
            (std::vector<int32_t>{7, 0, 7, 0, 7, 0}));
  EXPECT_EQ(r.Var(20), 0);
  EXPECT_EQ(r.Var(21), 0);
  EXPECT_EQ((std::vector<int32_t>{r.Var(30), r.Var(31), r.Var(32), r.Var(33)}), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ((std::vector<int32_t>{r.Var(40), r.Var(41), r.Var(42), r.Var(43)}), (std::vector<int32_t>{2, 3, 4, 4}));
  EXPECT_EQ(r.Var(60), 8);
  EXPECT_EQ(r.Var(61), 0);
  EXPECT_EQ(r.Var(62), 9);
  EXPECT_EQ(r.Var(70), 8);
  EXPECT_EQ(r.Var(71), 9);
  EXPECT_EQ(r.Var(80), 4);
  EXPECT_EQ((std::vector<int32_t>{r.Var(90), r.Var(91), r.Var(92), r.Var(93), r.Var(94)}),
            (std::vector<int32_t>{1, 0, 0, 0, 1}));
  EXPECT_EQ(r.Var(95), 2);
  EXPECT_EQ(r.Var(96), 1);
}

TEST(VarArrays, RangesLeavingTheTableFaultBeforeWriting) {
  const char* lines[] = {
      "fill_vars v[7990], 20, 1",         "fill_vars v[10], 2147483647, 1", "fill_vars v[5], 10, 1, -1",
      "fill_vars v[0], 3, 1, 2147483647", "copy_vars v[0], v[7995], 10",    "copy_vars v[7995], v[0], 10",
      "copy_vars v[10], v[20], 3, -10",
  };
  for (const char* line : lines) {
    VarRun r;
    r.Faults(line);
    // A fill checked element by element would leave 1s behind: from v[5] with step -1 it would get
    // down to v[0] before leaving the table.
    for (int n : {0, 5, 10, 20, 7990, 7995}) EXPECT_EQ(r.Var(n), 0) << line << " wrote v[" << n << "]";
  }
  // A step of 0 writes one variable, however many times it is asked to.
  VarRun zero;
  zero.Clean("fill_vars v[4], 2147483647, 6, 0\ncopy_vars v[4], v[5], 2147483647, 0, 0");
  EXPECT_EQ(zero.Var(4), 6);
  EXPECT_EQ(zero.Var(5), 6);
}

TEST(VarArrays, EvalAndComparePairs) {
  VarRun r;
  r.Clean(
      "eval v[1] = 4, v[2] = v[1] + 1\n"
      "compare_pairs v[3], 3, 3, 1, 2\n"
      "compare_pairs v[4], 3, 3, 2, 1, (v[50] = 9), 0\n"
      "compare_pairs v[5], 3, 3, -1, -1\n"
      "compare_pairs v[6]\n");
  // Operands of eval run left to right, so v[2] sees the 4 just stored. The first unequal pair
  // decides compare_pairs: 1 against 2 gives -1, 2 against 1 gives 1, and equal or absent pairs
  // give 0.
  EXPECT_EQ(r.Var(1), 4);
  EXPECT_EQ(r.Var(2), 5);
  EXPECT_EQ(r.Var(3), -1);
  EXPECT_EQ(r.Var(4), 1);
  EXPECT_EQ(r.Var(50), 0);  // pairs after the deciding one are not evaluated
  EXPECT_EQ(r.Var(5), 0);
  EXPECT_EQ(r.Var(6), 0);
}

TEST(VarArrays, ReadTableReadsWordsOfTheText) {
  const char* table =
      "end\n"
      "tab:\n"
      ".bytes 00000000 01000000 02000000 03000000 04000000 05000000 ffffffff\n";
  VarRun r;
  // Indices are summed and count 4-byte little-endian words: 2 + 3 picks 05000000, which is 5. The
  // end before the label keeps the script from running into the data.
  r.Clean(std::string("read_table v[1], @tab, 2, 3\nread_table v[2], @tab, 6\nread_table v[3], @tab\n") + table);
  EXPECT_EQ(r.Var(1), 5);
  EXPECT_EQ(r.Var(2), -1);
  EXPECT_EQ(r.Var(3), 0);

  // Past the end of the text (with its end_of_text), before its start.
  for (const char* line :
       {"read_table v[1], @tab, 8", "read_table v[1], @tab, -100", "read_table v[1], 0xFFFFFFF0, 4"}) {
    VarRun bad;
    // Word 4 from 0xFFFFFFF0 is 16 bytes on, which wraps to 0 in 32 bits and must not pass as a
    // valid offset.
    bad.Faults(std::string(line) + "\nlet v[2], 1\n" + table);
    EXPECT_EQ(bad.Var(2), 0) << line;
  }
}

TEST(VarArrays, ArrayBaseMovesAStringVariable) {
  VarRun r;
  r.Clean(
      "set_array_base 3, v[100]\n"
      "get_array_base v[1], 3\n"
      "poke32 3, 4, 0x01020304\n");
  EXPECT_EQ(r.Var(1), 100);
  // The poke offset is in bytes, so 4 lands one variable after the base, v[100].
  EXPECT_EQ(r.Var(101), 0x01020304);

  for (const char* line : {"set_array_base 1024, v[0]", "get_array_base v[1], -1"}) {
    VarRun bad;
    bad.Faults(line);
  }
}

}  // namespace
