// Damaged or hostile texts: every bad position, size, variable number and
// operand ends in an error box and the stop, never in a read or write
// outside the text or the table.
#include <gtest/gtest.h>

#include <climits>

#include "script_harness.h"

namespace {

// One damaged script as source text, together with the message of the box it must raise. The error
// has to come up within the first three steps, because ExpectStops runs no more than that.
struct BadCase {
  const char* name;
  const char* source;
  const char* box;  // UTF-8, without the script name
};

constexpr const char* kJump = "script の範囲外を指しています";
constexpr const char* kVar = "変数の番号が範囲外です";
constexpr const char* kOperand = "命令の終わりを越えて operand を読もうとしました";
constexpr const char* kSize = "命令の size が異常です";

// Sets v[7] when it runs (not a label: find_label would evaluate it).
constexpr const char* kMarker = "goto_if @z, v[7] = 1\nz:\n";

// Checks that the first error was also the last thing to happen: the run is stopped, one box was
// shown, and v[7] still holds 0 because the marker line behind the damaged instruction was not
// reached. When the number of boxes is wrong, the ASSERT leaves just this helper, so the loop in
// the caller goes on with the next case.
void ExpectStops(const BadCase& c, ScriptRun& r) {
  r.Steps(3);
  EXPECT_TRUE(r.Stopped()) << c.name;
  ASSERT_EQ(r.BoxCount(), 1u) << c.name;
  EXPECT_EQ(r.BoxText(0), std::string(c.box) + " (TEST.SO4)") << c.name;
  EXPECT_EQ(r.Var(7), 0) << c.name << ": nothing runs after the error";
}

// Several operands sit right at a limit: goto_table with two labels accepts index 0 and 1, so 2 is
// the first bad one, and v[v[1] - 1] becomes v[-1] because v[1] starts as 0. In the cut
// expressions 01 opens an immediate that takes four more bytes: 05 00 is too short for it, while
// 05 00 00 00 completes it but leaves no closing 0 byte.
TEST(ExecMends, BadScriptsStop) {
  const BadCase cases[] = {
      {"goto beyond the text", "goto 100000\n", kJump},
      {"goto to the last bytes", "goto 30\n", kJump},
      {"goto_expr to a negative offset", "goto_expr -4\n", kJump},
      {"goto_if beyond the text", "goto_if 0x7fffffff, 1\n", kJump},
      {"goto_table entry beyond the text", "goto_table 0, 4096\n", kJump},
      {"goto_table index past the table", "goto_table 2, @a, @a\na:\n", "goto_table の index が表の範囲外です"},
      {"goto_table negative index", "goto_table -1, @a\na:\n", "goto_table の index が表の範囲外です"},
      {"endwhile slot outside the text", ".op 0x224, word 99999\n", kJump},
      {"loop target outside the text", ".op 0x226, word 99999, expr 1\n", kJump},
      {"endfor slot with a bad variable", ".op 0x22f, word 0, word 99999999, word 5, word 1\n", kVar},
      {"endfor slot with a bad body", ".op 0x22f, word 99999, word 3, word 5, word 1\n", kJump},
      {"huge variable number", "label v[99999999]\n", kVar},
      {"assignment to a huge variable", "label v[8000] = 1\n", kVar},
      {"indirection out of the table", "label v[v[1] - 1]\n", kVar},
      {"for counter outside the table", "for v[99999], 1, 2, 1\nendfor\n", kVar},
      {"for counter that is no variable", ".op 0x22e, ref 5, expr 1, expr 2, expr 1\nendfor\n",
       "for の counter が変数ではありません"},
      {"find_label into no variable", ".op 0x246, ref 3, expr 1\n", kVar},
      {"expression cut short", ".op 0x245, bytes 01 05 00\n", kOperand},
      {"expression without its end", ".op 0x245, bytes 01 05 00 00 00\n", kOperand},
      {"word operand cut short", ".op 0x21a, bytes 01 02\n", kOperand},
      {"endwhile without its slot", "while 1\n.op 0x224\n", kOperand},
      {"endswitch without its state byte", "switch 1\ncase 1\n.op 0x21e, word 0\n", kOperand},
      {"text without end_of_text", ".no_end\nlabel 1\n", kJump},
      {"block scan without end_of_text", ".no_end\nwhile 0\nlabel 1\n", "while と endwhile の対応が異常です"},
      {"if scan without end_of_text", ".no_end\nif 0\nlabel 1\n", "if と endif の対応が異常です"},
      {"find_label without end_of_text", ".no_end\nfind_label v[1], 3\n",
       "find_label: script に end_of_text がありません"},
  };
  for (const BadCase& c : cases) {
    ScriptRun r;
    // The marker follows each source except those that begin with .no_end, whose text has to
    // finish without an end; there v[7] is simply never assigned.
    ASSERT_TRUE(r.Load(std::string(c.source) + (std::string(c.source).starts_with(".no_end") ? "" : kMarker)))
        << c.name << ": " << r.error;
    ExpectStops(c, r);
  }
}

// These texts are built from bytes because the size field has to disagree with the content; the
// third argument of Ins is the size to write. In the two skipped cases the condition is 0, so the
// bad size is met by the scan for the end of the block and not by running the instruction. The
// scan has to check sizes just as execution does.
TEST(ExecMends, BadSizesStop) {
  struct {
    const char* name;
    ScriptBytes bytes;
  } cases[] = {
      {"size below 4", ScriptBytes().Ins(0x245, Expr({C(1)}), 2)},
      {"size 0 of a data opcode", ScriptBytes().Ins(0x1000, {}, 0)},
      {"size past the end of the text", ScriptBytes().Ins(0x245, Expr({C(1)}), 200)},
      {"header cut short", ScriptBytes().Ins(0x245, Expr({C(1)}))},
      {"bad size inside a skipped block", ScriptBytes().Ins(0x222, Expr({C(0)})).Ins(0x2000, {}, 3)},
      {"bad size inside a skipped if", ScriptBytes().Ins(0x228, Expr({C(0)})).Ins(0x2000, {0, 0}, 1)},
  };
  for (auto& c : cases) {
    // The cut header gets one lone byte in place of end_of_text: the first instruction is
    // complete, but too little is left behind it for another header. That counts as a position
    // outside the text, hence kJump and not kSize below. The comparison goes through string_view
    // because == on two char pointers would compare addresses.
    if (std::string_view(c.name) != "header cut short")
      c.bytes.EndOfText();
    else
      c.bytes.b.push_back(0x01);
    ScriptRun r;
    ASSERT_TRUE(r.LoadBytes(c.bytes.b));
    r.Steps(2);
    EXPECT_TRUE(r.Stopped()) << c.name;
    ASSERT_EQ(r.BoxCount(), 1u) << c.name;
    std::string want = std::string_view(c.name) == "header cut short" ? kJump : kSize;
    EXPECT_EQ(r.BoxText(0), want + " (TEST.SO4)") << c.name;
  }
}

// In C++ these operations overflow, divide by 0 or shift too far, which is undefined, so the
// script language needs its own results and raises no box for them. The shift count is taken and
// 31: 1 << 32 becomes 1 << 0, which is 1.
TEST(ExecMends, ArithmeticIsDefined) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
    label v[1] = -2147483648 / -1
    label v[2] = -2147483648 % -1
    label v[3] = 5 / 0
    label v[4] = 5 % 0
    label v[5] = 2147483647 + 1
    label v[6] = 1 << 32
  )")) << r.error;
  r.Steps(1);
  EXPECT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  EXPECT_EQ(r.Var(1), INT32_MIN);
  EXPECT_EQ(r.Var(2), 0);
  EXPECT_EQ(r.Var(3), 0);
  EXPECT_EQ(r.Var(4), 0);
  EXPECT_EQ(r.Var(5), INT32_MIN);
  EXPECT_EQ(r.Var(6), 1);
}

TEST(ExecMends, VarTableAllocation) {
  {
    TestEngine t;
    // With the first count taken as 0 and the second as 100, a size of 2100 means that 2000
    // entries come on top of the counts. The settings from v[1000] on get their defaults from the
    // allocation itself.
    ASSERT_EQ(AllocateVarTable(t.e, -5, 100), 1);
    EXPECT_EQ(t.e.script.vars.table.size(), 2100u) << "a negative count counts as 0";
    EXPECT_EQ(t.e.script.vars.table[1000], 256);
    EXPECT_EQ(t.e.script.vars.table[1017], 255);
  }
  {
    // A table no machine should give: Retry asks again, Cancel fails.
    TestEngine t;
    t.e.runtime.settings.caption = "GAME";
    // One answer serves two boxes: Retry repeats the failed attempt, and the second box, with no
    // answer waiting, ends as Cancel, which gives the return value 0.
    t.host.QueueAnswer(kIdRetry);
    EXPECT_EQ(AllocateVarTable(t.e, INT32_MAX, INT32_MAX), 0);
    ASSERT_EQ(t.host.boxes.size(), 2u);
    EXPECT_EQ(t.host.boxes[0].text, "メモリーが確保できません");
    EXPECT_EQ(t.host.boxes[0].caption, "GAME");
    EXPECT_EQ(t.host.boxes[0].type, kBoxRetryCancel | kBoxIconWarning);
  }
}

}  // namespace
