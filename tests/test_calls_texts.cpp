// Calls, returns, the SocStack, libraries and load_script, end to end in
// game directories.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "test_player_game.h"

namespace {

// The -1 values and the empty vectors remain if the callback in Play is not run, so missing engine
// state can't pass for a level or stack top of 0.
struct Result {
  int status = -1;
  std::vector<int32_t> vars;
  std::vector<std::string> boxes;
  int32_t level = -1, soc_top = -1;
};

// Runs the game and keeps variables 0..19 and the box texts.
Result Play(const TestGame& g, std::vector<std::string> args = {}) {
  Result r;
  // The callback copies what the tests need while the engine and host are at hand; the Result
  // holds no reference to either.
  r.status = g.Run(args, [&](Engine& e, Host& h) {
    for (int i = 0; i < 20; ++i) r.vars.push_back(e.script.vars.table[i]);
    for (const BoxRecord& b : static_cast<HeadlessHost&>(h).boxes) r.boxes.push_back(b.text);
    r.level = e.script.calls.level;
    r.soc_top = e.script.calls.soc_top;
  });
  return r;
}

// The calls nest two ways: gosub within INIT.SO4, then a second text from inside the subroutine.
// v[3] = 1 * 10 + 2 = 12 needs both assignments around the nested call to have run before gosub
// returns; losing the second would give 10.
TEST(CallsTexts, GosubReturnsAcrossANestedText) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      gosub @sub
      label v[3] = v[1] * 10 + v[2]
      end
    sub:
      label v[1] = 1
      _gosub_text "SUB.SO4"
      label v[2] = 2
      return
  )"));
  ASSERT_TRUE(g.Script("SUB.SO4", "label v[4] = 4\nreturn_text\n"));
  Result r = Play(g);
  EXPECT_EQ(r.status, kExitEnded);
  EXPECT_EQ(r.vars[3], 12);
  EXPECT_EQ(r.vars[4], 4);
  // A stack top of 0 shows that each call's entry was taken off again.
  EXPECT_EQ(r.soc_top, 0);
  EXPECT_TRUE(r.boxes.empty()) << r.boxes[0];
}

// push_vars leaves the value of v[12] on top, so pop_vars names the range backwards to give each
// variable its own value. Zeroing the three in between proves that the values come from the stack.
TEST(CallsTexts, PushPopOrder) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      push 5
      push 7
      pop v[1]
      pop v[2]
      label v[10] = 10
      label v[11] = 11
      label v[12] = 12
      push_vars v[10], v[12]
      label v[10] = 0
      label v[11] = 0
      label v[12] = 0
      pop_vars v[12], v[10]
      pop v[3]
  )"));
  Result r = Play(g);
  EXPECT_EQ(r.vars[1], 7);
  EXPECT_EQ(r.vars[2], 5);
  EXPECT_EQ(r.vars[10], 10);
  EXPECT_EQ(r.vars[11], 11);
  EXPECT_EQ(r.vars[12], 12);
  // The last pop finds the stack empty: the program stops with the box.
  EXPECT_EQ(r.status, kExitFatal);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0], "SocStack が overflow しました (INIT.SO4)");
}

// Each case must stop the run with a particular box. SUB.SO4 is written for all of them, though
// only the return_text_pop case calls it; its count of 5 asks for more levels than the one call
// made.
TEST(CallsTexts, ReturnErrors) {
  struct Case {
    const char* name;
    const char* script;
    const char* box;
  } cases[] = {
      {"return_text at level 0", "return_text\n", "gosub text の stack が足りません (INIT.SO4)"},
      {"a missing nested text", "_gosub_text \"NONE.SO4\"\n",
       "NONE.SO4(so4 file) を _gosub_text しようとしましたが読み込めません (INIT.SO4)"},
      {"call_lib of an empty slot", "call_lib 5\n", "lib が登録されていません (INIT.SO4)"},
      {"library number", "free_lib 1024\n", "lib 番号が異常です(1024) (INIT.SO4)"},
      {"return to a position outside the text", "push 100000\nreturn\n",
       "SocStack の戻り先がテキストの外です (INIT.SO4)"},
      {"gosub_text_table index", "gosub_text_table 3, @a, @a\na:\n", "table の番号が異常です (INIT.SO4)"},
      {"return_text_pop count", "_gosub_text \"SUB.SO4\"\n", "mode stack が足りません (INIT.SO4)"},
      {"an event file that is missing", "timer_event_file \"NONE.SO4\"\ndo\nloop 1\n",
       "so4 file が読み込めません (INIT.SO4)"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    ASSERT_TRUE(g.Script("INIT.SO4", c.script)) << c.name;
    ASSERT_TRUE(g.Script("SUB.SO4", "return_text_pop 5\n"));
    // The run is headless, so the answers to any boxes are given in advance.
    Result r = Play(g, {"--answer", "cancel,cancel"});
    EXPECT_EQ(r.status, kExitFatal) << c.name;
    ASSERT_FALSE(r.boxes.empty()) << c.name;
    // Only the last box is compared, since a case may show another one before the fatal error.
    EXPECT_EQ(r.boxes.back(), c.box) << c.name;
  }
}

// LIB.SO4 runs twice from slot 3, so v[5] ends at 2, and v[1] = 1 shows the slot still filled
// after the first return. SELF.SO4 puts LIB.SO4 into slot 4 without calling it, so v[5] must not
// reach 3. v[6] and v[7] show that the replaced text ran to its end and returned to its caller.
TEST(CallsTexts, LibrarySurvivesCallAndReturn) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      load_lib 3, "LIB.SO4"
      call_lib 3
      lib_loaded v[1], 3
      call_lib 3
      free_lib 3
      lib_loaded v[2], 3
      load_lib 4, "SELF.SO4"
      call_lib 4
      label v[7] = 7
  )"));
  ASSERT_TRUE(g.Script("LIB.SO4", "label v[5] = v[5] + 1\nreturn_text\n"));
  // A library that frees itself and loads another text into its own slot
  // while it runs: its running text stays alive until it returns.
  ASSERT_TRUE(g.Script("SELF.SO4", R"(
      free_lib 4
      load_lib 4, "LIB.SO4"
      label v[6] = 6
      return_text
  )"));
  Result r = Play(g);
  EXPECT_EQ(r.status, kExitEnded);
  EXPECT_EQ(r.vars[1], 1);
  EXPECT_EQ(r.vars[5], 2);
  EXPECT_EQ(r.vars[2], 0);
  EXPECT_EQ(r.vars[6], 6);
  EXPECT_EQ(r.vars[7], 7);
  EXPECT_EQ(r.level, 0);
}

// The index counts from zero: 1 takes the second label and sets v[1] to 11, where the first would
// set it to 1. v[2] is set only if the called text returns behind the table and not into it.
TEST(CallsTexts, GosubTextTableCallsByIndex) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      gosub_text_table 1, @n0, @n1
      label v[2] = 2
      end
    n0:
      .bytes 41 2E 53 4F 34 00
    n1:
      .bytes 42 2E 53 4F 34 00
  )"));
  ASSERT_TRUE(g.Script("A.SO4", "label v[1] = 1\nreturn_text\n"));
  ASSERT_TRUE(g.Script("B.SO4", "label v[1] = 11\nreturn_text\n"));
  Result r = Play(g);
  EXPECT_EQ(r.status, kExitEnded) << (r.boxes.empty() ? "" : r.boxes[0]);
  EXPECT_EQ(r.vars[1], 11);
  EXPECT_EQ(r.vars[2], 2);
}

// The event is registered at level 0, and load_script then runs one level deeper. An address means
// nothing once its text has been replaced, so that kind must not fire; a file name can still be
// loaded.
TEST(CallsTexts, LoadScriptFromANestedTextKeepsOnlyFileEvents) {
  struct Case {
    const char* name;
    const char* registration;
    int32_t fired_min;  // the event's counter after the run, at least
    int32_t fired_max;
  } cases[] = {
      {"address kind is dropped", "timer_event @tick\n", 0, 0},
      {"file kind still fires", "timer_event_file \"T.SO4\"\n", 2, 100},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    ASSERT_TRUE(g.Script("INIT.SO4", std::string(c.registration) + R"(
        _gosub_text "N.SO4"
        end
      tick:
        label v[7] = v[7] + 1
        return_event
    )")) << c.name;
    ASSERT_TRUE(g.Script("N.SO4", "load_script \"MAIN2.SO4\"\n"));
    ASSERT_TRUE(g.Script("MAIN2.SO4", "label v[8] = 1\ndo\nloop 1\n"));
    ASSERT_TRUE(g.Script("T.SO4", "label v[7] = v[7] + 1\nreturn_event_text\n"));
    Result r = Play(g, {"--ticks", "12"});
    // MAIN2.SO4 loops forever, so the tick limit is the expected end. Any other status means that
    // the new script stopped or was never reached.
    EXPECT_EQ(r.status, kExitTickLimit) << c.name << (r.boxes.empty() ? "" : r.boxes[0]);
    EXPECT_EQ(r.vars[8], 1) << c.name;
    EXPECT_GE(r.vars[7], c.fired_min) << c.name;
    EXPECT_LE(r.vars[7], c.fired_max) << c.name;
    // Replacing the main text from inside N.SO4 must also drop the nested level.
    EXPECT_EQ(r.level, 0) << c.name;
  }
}

// An address-kind event registered in a nested text that has returned: the
// event keeps its text, runs in it (calling further texts), and comes back to
// the text it interrupted.
TEST(CallsTexts, EventInATextThatReturnedKeepsItsTextAlive) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      _gosub_text "N.SO4"
      label v[1] = 1
      do
      loop 1
  )"));
  ASSERT_TRUE(g.Script("N.SO4", R"(
      timer_event @t
      return_text
    t:
      label v[2] = v[2] + 1
      _gosub_text "M.SO4"
      label v[4] = v[4] + 1
      return_event
  )"));
  ASSERT_TRUE(g.Script("M.SO4", "label v[3] = v[3] + 1\nreturn_text\n"));
  Result r = Play(g, {"--ticks", "10"});
  EXPECT_EQ(r.status, kExitTickLimit) << (r.boxes.empty() ? "" : r.boxes[0]);
  EXPECT_EQ(r.vars[1], 1);
  // The three counters step before, inside and after the nested call, so equal values mean that
  // every event ran to its end. The exact 3 belongs to the 10 ticks of this run; changing the
  // limit changes it.
  EXPECT_EQ(r.vars[2], 3);
  EXPECT_EQ(r.vars[3], 3);
  EXPECT_EQ(r.vars[4], 3);
  EXPECT_EQ(r.level, 0);
  // Level and stack top both back at 0 show that repeated events leave nothing behind.
  EXPECT_EQ(r.soc_top, 0);
}

}  // namespace
