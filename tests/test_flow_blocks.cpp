// Block commands in assembly. `label EXPR` serves as an expression statement:
// it evaluates its operand and goes on.
#include <gtest/gtest.h>

#include "script_harness.h"

namespace {

// One script and the state it must leave. Only the variables listed in vars are checked, so a slot
// that must stay unwritten has to be listed with 0.
struct FlowCase {
  const char* name;
  const char* source;
  std::vector<std::pair<int, int32_t>> vars;  // expected values afterwards
};

// Each case gets its own ScriptRun, so variables start at 0 and no patched script bytes carry
// over; the sources rely on this when they add to variables they never set. A source that fails to
// load ends this helper through ASSERT_TRUE, and the remaining cases of that call are not run. The
// box count must be 0 because a script stopped by an error box could otherwise pass on its
// variables alone.
void RunCases(const std::vector<FlowCase>& cases) {
  for (const FlowCase& c : cases) {
    ScriptRun r;
    ASSERT_TRUE(r.Load(c.source)) << c.name << ": " << r.error;
    r.Steps(5);
    EXPECT_TRUE(r.Stopped()) << c.name;
    EXPECT_EQ(r.BoxCount(), 0u) << c.name << ": " << r.BoxText(0);
    for (auto [n, v] : c.vars) EXPECT_EQ(r.Var(n), v) << c.name << ": v[" << n << "]";
  }
}

// Bodies append the counter as a decimal digit, so v[2] records the order of passes: 1, then 12,
// then 123. The counter ends on the last value used, not one step past it: 1 to 3 leaves 3. A
// skipped loop still stores the start value, 5 in the second case. With the limit read once as 2,
// the counter takes 0, 1 and 2, three passes, although the body sets v[5] to 100.
TEST(FlowBlocks, ForLoops) {
  RunCases({
      {"1 to 3 step 1",
       R"(
        for v[1], 1, 3, 1
          label v[2] = v[2] * 10 + v[1]
        endfor
      )",
       {{1, 3}, {2, 123}}},
      {"5 to 3 step 1 skips the body",
       R"(
        for v[1], 5, 3, 1
          label v[2] = 1
        endfor
        label v[3] = 1
      )",
       {{1, 5}, {2, 0}, {3, 1}}},
      {"3 to 1 step -1",
       R"(
        for v[1], 3, 1, -1
          label v[2] = v[2] * 10 + v[1]
        endfor
      )",
       {{1, 1}, {2, 321}}},
      {"limit and step are taken once",
       R"(
        label v[5] = 2
        for v[1], 0, v[5], 1
          label v[5] = 100
          label v[2] = v[2] + 1
        endfor
      )",
       {{1, 2}, {2, 3}}},
      {"nested for",
       R"(
        for v[1], 1, 3, 1
          for v[2], 1, 4, 1
            label v[3] = v[3] + 1
          endfor
        endfor
      )",
       {{1, 3}, {2, 4}, {3, 12}}},
  });
}

// A while tests before its body and a do after it, so a condition of 0 gives no pass and one pass.
// The do that is left by break has an assignment as its condition: v[2] staying 0 proves that the
// break went past the loop command without evaluating it. A break inside an if must leave the
// enclosing while, not just the if.
TEST(FlowBlocks, WhileAndDo) {
  RunCases({
      {"while counts",
       R"(
        while v[1] < 10
          label v[1] = v[1] + 1
        endwhile
      )",
       {{1, 10}}},
      {"false at first: no body, slot never written",
       R"(
        while 0
          label v[2] = 1
        endwhile
        label v[3] = 5
      )",
       {{2, 0}, {3, 5}}},
      {"nested while",
       R"(
        while v[1] < 3
          label v[1] = v[1] + 1
          label v[2] = 0
          while v[2] < 4
            label v[2] = v[2] + 1
            label v[3] = v[3] + 1
          endwhile
        endwhile
      )",
       {{1, 3}, {3, 12}}},
      {"do with a false condition runs once",
       R"(
        do
          label v[1] = v[1] + 1
        loop 0
      )",
       {{1, 1}}},
      {"do repeats while the condition holds",
       R"(
        do
          label v[1] = v[1] + 1
        loop v[1] < 7
      )",
       {{1, 7}}},
      {"break inside an if inside a while",
       R"(
        while 1
          label v[1] = v[1] + 1
          if v[1] == 4
            break
          endif
        endwhile
        label v[2] = 9
      )",
       {{1, 4}, {2, 9}}},
      {"break leaves a do without its condition",
       R"(
        do
          label v[1] = v[1] + 1
          break
          label v[3] = 1
        loop v[2] = v[2] + 1
      )",
       {{1, 1}, {2, 0}, {3, 0}}},
      {"break leaves only the inner loop",
       R"(
        for v[1], 1, 3, 1
          while 1
            break
          endwhile
          label v[2] = v[2] + 1
        endfor
      )",
       {{2, 3}}},
  });
}

// Conditions with assignments count their own evaluations in v[9]. In the second case v[9] becomes
// 1, which is not 5, then 11, which is above 0, so the second elseif branch runs. In the third
// case the then-branch has already run: the next elseif still evaluates its condition, making v[9]
// 1, but its true result must not open the branch, and the elseif after it is not evaluated, or
// v[9] would be 11.
TEST(FlowBlocks, IfElseif) {
  RunCases({
      {"if false, elseif true, else",
       R"(
        if 0
          label v[1] = 1
        elseif 1
          label v[2] = 1
        else
          label v[3] = 1
        endif
      )",
       {{1, 0}, {2, 1}, {3, 0}}},
      {"elseif conditions run in order until one holds",
       R"(
        if 0
        elseif (v[9] = v[9] + 1) == 5
          label v[1] = 1
        elseif (v[9] = v[9] + 10) > 0
          label v[2] = 1
        else
          label v[3] = 1
        endif
      )",
       {{9, 11}, {1, 0}, {2, 1}, {3, 0}}},
      {"after the then-branch the next elseif is evaluated once",
       R"(
        if 1
          label v[1] = 1
        elseif v[9] = v[9] + 1
          label v[2] = 1
        elseif v[9] = v[9] + 10
          label v[3] = 1
        endif
      )",
       {{1, 1}, {2, 0}, {3, 0}, {9, 1}}},
      {"else when nothing holds",
       R"(
        if 0
        elseif 0
        else
          label v[3] = 1
        endif
      )",
       {{3, 1}}},
      {"nested ifs in a skipped branch",
       R"(
        if 0
          if 1
            label v[1] = 1
          else
            label v[1] = 2
          endif
        elseif 0
        else
          label v[2] = 1
        endif
      )",
       {{1, 0}, {2, 1}}},
      {"if2 and elseif2",
       R"(
        if2 0
        elseif2 1
          label v[1] = 1
        endif
      )",
       {{1, 1}}},
  });
}

// Without a break, a matching case runs on into the cases below it. The shared source appends one
// digit per branch to v[1], and v[2] shows that control came out behind the endswitch.
TEST(FlowBlocks, Switch) {
  const char* three_cases = R"(
    switch v[10]
    case 1
      label v[1] = v[1] * 10 + 1
    case 2
      label v[1] = v[1] * 10 + 2
    case 3
      label v[1] = v[1] * 10 + 3
    endswitch
    label v[2] = 1
  )";
  // Switch value and the digits it must leave: 2 enters at case 2 and falls into case 3, so v[1]
  // goes 0, 2, 23. 7 matches nothing and leaves 0.
  struct {
    int32_t value;
    int32_t trace;
  } falls[] = {{2, 23}, {1, 123}, {3, 3}, {7, 0}};
  for (auto f : falls) {
    ScriptRun r;
    ASSERT_TRUE(r.Load(three_cases)) << r.error;
    // Set between loading and the first step, so one source serves all four values.
    r.SetVar(10, f.value);
    r.Steps(1);
    EXPECT_EQ(r.Var(1), f.trace) << "switch " << f.value;
    EXPECT_EQ(r.Var(2), 1);
    EXPECT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  }
  // A default is taken when control reaches it, even if a later case would match: 5 passes case 1,
  // enters default (7), then falls into case 5 (75). Falling through does not skip a case's
  // expression, so its assignment to v[9] still happens. In the loop, counters 1 and 3 go to
  // default and 2 to its case; a match kept from an earlier pass would change those counts.
  RunCases({
      {"break after the branch",
       R"(
        switch 2
        case 1
          label v[1] = 1
        case 2
          label v[1] = 2
          break
        case 3
          label v[1] = 3
        endswitch
      )",
       {{1, 2}}},
      {"default before other cases matches when reached",
       R"(
        switch 5
        case 1
          label v[1] = 1
        default
          label v[1] = v[1] * 10 + 7
        case 5
          label v[1] = v[1] * 10 + 5
        endswitch
      )",
       {{1, 75}}},
      {"case conditions after a match are still evaluated",
       R"(
        switch 1
        case 1
          label v[1] = 1
        case v[9] = 4
          label v[2] = 1
        endswitch
      )",
       {{1, 1}, {2, 1}, {9, 4}}},
      {"nested switch in a branch",
       R"(
        switch 2
        case 1
          switch 1
          case 1
            label v[3] = 1
          endswitch
        case 2
          switch 3
          case 3
            label v[1] = 1
            break
          case 4
            label v[1] = 99
          endswitch
          label v[2] = 1
          break
        case 3
          label v[2] = 99
        endswitch
      )",
       {{1, 1}, {2, 1}, {3, 0}}},
      {"a switch inside a loop is set again each time",
       R"(
        for v[1], 1, 3, 1
          switch v[1]
          case 2
            label v[2] = v[2] + 1
            break
          default
            label v[3] = v[3] + 1
          endswitch
        endfor
      )",
       {{2, 1}, {3, 2}}},
  });
}

// goto_table counts from 0, so 2 picks the third label. find_label searches forward from itself
// and stores -1 when nothing matches, as for the label 7 behind it. The jump through v[2] passes
// over the goto_if, whose condition would set v[5] to 99. Labels passed in a search are evaluated
// for real: v[2] gets 3 during the search and 3 more when the label itself runs, 6 in total.
TEST(FlowBlocks, JumpsAndLabels) {
  RunCases({
      {"goto",
       R"(
        goto @over
        label v[1] = 1
      over:
        label v[2] = 1
      )",
       {{1, 0}, {2, 1}}},
      {"goto_if and goto_unless",
       R"(
        goto_if @a, 0
        label v[1] = 1
      a:
        goto_unless @b, 1
        label v[2] = 1
      b:
        goto_if @c, 1
        label v[3] = 1
      c:
      )",
       {{1, 1}, {2, 1}, {3, 0}}},
      {"goto_table",
       R"(
        goto_table 2, @t0, @t1, @t2
      t0:
        label v[1] = 1
      t1:
        label v[2] = 1
      t2:
        label v[3] = 1
      )",
       {{1, 0}, {2, 0}, {3, 1}}},
      {"goto_expr",
       R"(
        goto_expr @there
        label v[1] = 1
      there:
        label v[2] = 2
      )",
       {{1, 0}, {2, 2}}},
      {"find_label finds later labels only",
       R"(
      early:
        label 7
        find_label v[1], 7
        find_label v[2], 8
        goto_expr v[2]
        goto_if @late, v[5] = 99
      late:
        label 8
      )",
       {{1, -1}, {5, 0}}},
      {"find_label evaluates the labels it passes",
       R"(
        find_label v[1], 5
        label v[2] = v[2] + 3
        label 5
      )",
       {{2, 6}}},
  });
  // The offset find_label stores is the label instruction's.
  ScriptRun r;
  ASSERT_TRUE(r.Load("find_label v[1], 8\nlabel 3\nhere:\nlabel 8\nlabel v[2] = @here\n")) << r.error;
  r.Steps(1);
  EXPECT_EQ(r.Var(1), r.Var(2));
  // Equality alone would also hold if neither variable had been written, since both would be 0.
  EXPECT_GT(r.Var(1), 0);
}

// Reads a little-endian word from the run's own script bytes, so after a run it shows what the
// block commands stored in the slots of their closing instructions.
uint32_t WordAt(const ScriptRun& r, uint32_t at) { return Le32(r.text->bytes, at); }

// The body of while, do, for and switch starts after the whole opening
// instruction: bytes after its operands (here the header of an undefined
// command) are never run.
TEST(FlowBlocks, BodyStartsAfterTheWholeOpeningInstruction) {
  // The openings are written as raw .op lines because extra bytes must follow their operands.
  // Three passes in the loop cases show that the jump back lands behind those bytes too, not just
  // the first entry.
  RunCases({
      {"do",
       R"(
        .op 0x225, bytes e8000400
          label v[1] = v[1] + 1
        loop v[1] < 3
      )",
       {{1, 3}}},
      {"while",
       R"(
        .op 0x222, expr v[1] < 3, bytes e8000400
          label v[1] = v[1] + 1
        endwhile
      )",
       {{1, 3}}},
      {"for",
       R"(
        .op 0x22e, ref v[1], expr 1, expr 3, expr 1, bytes e8000400
          label v[2] = v[2] + 1
        endfor
      )",
       {{1, 3}, {2, 3}}},
      {"switch",
       R"(
        .op 0x21d, expr 2, bytes e8000400
        case 2
          label v[1] = 5
        endswitch
      )",
       {{1, 5}}},
  });
}

// The script first stores the offsets of its own labels in v[20] to v[26], so the test can find
// each closing instruction without computing instruction lengths. Slots start 4 bytes into the
// closing instruction.
TEST(FlowBlocks, PatchedSlotsHoldOffsets) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
    label v[20] = @w
    label v[21] = @we
    label v[22] = @body
    label v[23] = @fe
    label v[24] = @se
    label v[25] = @d
    label v[26] = @lp
  w:
    while v[1] < 2
      label v[1] = v[1] + 1
  we:
    endwhile
    for v[2], 1, 5, 2
  body:
      label v[3] = v[3] + 1
  fe:
    endfor
  d:
    do
      switch 7
      case 7
        break
  se:
      endswitch
  lp:
    loop 0
  )")) << r.error;
  r.Steps(1);
  // The reads below take their positions from the script's variables, so they mean nothing if the
  // script stopped on an error.
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  // endwhile keeps the offset of the while instruction itself, because the condition has to be
  // evaluated again before each pass.
  EXPECT_EQ(WordAt(r, static_cast<uint32_t>(r.Var(21)) + 4), static_cast<uint32_t>(r.Var(20)));
  uint32_t fe = static_cast<uint32_t>(r.Var(23));
  // endfor goes back to the body, not to the for, which would evaluate start, limit and step
  // again. It therefore carries the counter's number, limit and step in its own slots.
  EXPECT_EQ(WordAt(r, fe + 4), static_cast<uint32_t>(r.Var(22)));
  EXPECT_EQ(WordAt(r, fe + 8), 2u);   // the counter variable
  EXPECT_EQ(WordAt(r, fe + 12), 5u);  // limit
  EXPECT_EQ(WordAt(r, fe + 16), 2u);  // step
  // 1, 3, 5: three passes, and the counter stays on 5 because 7 would pass the limit.
  EXPECT_EQ(r.Var(2), 5);
  EXPECT_EQ(r.Var(3), 3);
  // The break left the switch set: value 7, state 2 (a case matched).
  uint32_t se = static_cast<uint32_t>(r.Var(24));
  EXPECT_EQ(WordAt(r, se + 4), 7u);
  EXPECT_EQ(r.text->bytes[se + 8], 2);
  // loop points 4 bytes past the start of the do, where the body begins; a do has no condition to
  // repeat.
  EXPECT_EQ(WordAt(r, static_cast<uint32_t>(r.Var(26)) + 4), static_cast<uint32_t>(r.Var(25)) + 4);
}

// The counterpart of the break above: here control falls from the case into endswitch, which runs
// and clears both value and state, whereas a break goes past it and leaves them set.
TEST(FlowBlocks, EndswitchResetsItsSlots) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("label v[1] = @se\nswitch 9\ncase 9\nse:\nendswitch\n")) << r.error;
  r.Steps(1);
  uint32_t se = static_cast<uint32_t>(r.Var(1));
  EXPECT_EQ(WordAt(r, se + 4), 0u);
  EXPECT_EQ(r.text->bytes[se + 8], 0);
  EXPECT_EQ(r.BoxCount(), 0u);
}

// A broken script and the text of the one box it must raise; the test adds the script name to box
// before comparing.
struct ErrorCase {
  const char* name;
  const char* source;
  const char* box;  // UTF-8, without the script name
};

TEST(FlowBlocks, NestingErrorsStop) {
  // Unclosed openings fail at once, even with a true condition, before their body runs. A lone
  // case reports the missing endswitch first; the missing switch is reported only when an
  // endswitch follows. In the last entry the complete switch pair after case 2 is a nested block,
  // so its endswitch must not be taken as the one that closes the case.
  const ErrorCase cases[] = {
      {"while without endwhile", "while 1\nlabel 1\n", "while と endwhile の対応が異常です"},
      {"false while without endwhile", "while 0\n", "while と endwhile の対応が異常です"},
      {"do without loop", "do\nlabel 1\n", "do と loop の対応が異常です"},
      {"for without endfor", "for v[1], 1, 2, 1\n", "for と endfor の対応が異常です"},
      {"skipped for without endfor", "for v[1], 3, 2, 1\n", "for と endfor の対応が異常です"},
      {"switch without endswitch", "switch 1\ncase 1\n", "switch の nest が異常です"},
      {"break outside every block", "break\n", "endswitch/endfor/endwhile と break の対応が異常です"},
      {"if without endif", "if 0\nlabel 1\n", "if と endif の対応が異常です"},
      {"else without endif", "if 1\nelse\n", "elseif と endif の対応が異常です"},
      {"elseif without endif", "if 1\nelseif 1\n", "elseif と endif の対応が異常です"},
      {"case without switch", "case 1\nendswitch\n", "switch を通過していないのに case があります"},
      {"case without endswitch", "case 1\n", "switch の nest が異常です"},
      {"case search runs off the end", "switch 1\nendswitch\ncase 2\nswitch 1\nendswitch\n",
       "switch の nest が異常です"},
  };
  for (const ErrorCase& c : cases) {
    ScriptRun r;
    // The appended assignment would run if the script went on after the error, so v[7] staying 0
    // proves the stop.
    ASSERT_TRUE(r.Load(std::string(c.source) + "label v[7] = 1\n")) << c.name << ": " << r.error;
    r.Steps(2);
    EXPECT_TRUE(r.Stopped()) << c.name;
    // Exactly one box: an error must not set off others. The assertion also guards the access to
    // boxes[0] below.
    ASSERT_EQ(r.BoxCount(), 1u) << c.name;
    EXPECT_EQ(r.BoxText(0), std::string(c.box) + " (TEST.SO4)") << c.name;
    EXPECT_EQ(r.host.boxes[0].type, kBoxOk | kBoxIconWarning) << c.name;
    EXPECT_EQ(r.Var(7), 0) << c.name << ": nothing runs after the error";
  }
}

}  // namespace
