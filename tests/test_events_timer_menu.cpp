// The timer event's period, the close box and the menu event, end to end.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "test_player_game.h"

namespace {

// Plays whole games from a temporary configuration and an INIT.SO4 script, with a limit on steps
// or a file of timed input, and reads the script's variables in the callback given to the run. The
// exit code is part of each check: kExitTickLimit means the script was still going, kExitEnded
// that it finished by itself. The timer tests share one pattern, a handler that adds 1 to v[1], so
// the variable counts firings. Results start at values the script would not produce, such as -1,
// where a callback that never ran could otherwise pass for a real answer.
int32_t FiredAfter(const char* registration, int ticks) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  EXPECT_TRUE(g.Script("INIT.SO4", std::string(registration) + R"(
      do
      loop 1
    tick:
      label v[1] = v[1] + 1
      return_event
  )"));
  int32_t fired = -1;
  EXPECT_EQ(g.Run({"--ticks", std::to_string(ticks)}, [&](Engine& e, Host&) { fired = e.script.vars.table[1]; }),
            kExitTickLimit);
  return fired;
}

// Without set_timer_period the event behaves as period 1. The count restarts at 2, falls to 1 and
// 0 in the next two steps and fires in the third, so firings come in steps 4, 7 and 10. With
// period 0 it restarts at 1 and fires in steps 3, 5, 7 and 9.
TEST(EventsTimer, PeriodOneFiresEveryThirdStepAndZeroEverySecond) {
  // Registered in step 1; the count starts again from period + 1.
  struct Case {
    const char* registration;
    int ticks;
    int32_t fired;
  } cases[] = {
      {"timer_event @tick\n", 3, 0},
      {"timer_event @tick\n", 4, 1},
      {"timer_event @tick\n", 6, 1},
      {"timer_event @tick\n", 7, 2},
      {"timer_event @tick\n", 10, 3},
      {"set_timer_period 0\ntimer_event @tick\n", 2, 0},
      {"set_timer_period 0\ntimer_event @tick\n", 3, 1},
      {"set_timer_period 0\ntimer_event @tick\n", 4, 1},
      {"set_timer_period 0\ntimer_event @tick\n", 9, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FiredAfter(c.registration, c.ticks), c.fired) << c.registration << " after " << c.ticks << " steps";
}

// An event the tick enters during a wait raises PendingEntries and lies on
// top as kExecute: the step repeats (the tick's work included) and runs it at
// once, so the tick counts down twice in each step that fires.
TEST(EventsTimer, EventEnteredDuringAWaitRunsInTheSameStep) {
  // Period 1 fires in step 4 and restarts at 2, the repeated pass lowers it to 1 at once, step 5
  // brings it to 0 and step 6 fires. With period 0 the repeated pass already reaches 0, so steps
  // 3, 4, 5 and 6 all fire, which makes four.
  struct Case {
    const char* registration;
    int ticks;
    int32_t fired;
  } cases[] = {
      {"timer_event @tick\n", 3, 0},
      {"timer_event @tick\n", 4, 1},  // fires and runs in step 4
      {"timer_event @tick\n", 5, 1},
      {"timer_event @tick\n", 6, 2},
      {"timer_event @tick\n", 10, 4},
      {"set_timer_period 0\ntimer_event @tick\n", 2, 0},
      {"set_timer_period 0\ntimer_event @tick\n", 3, 1},
      {"set_timer_period 0\ntimer_event @tick\n", 6, 4},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    // The wait is far longer than the run, so the script stays in it throughout and end is not
    // reached.
    ASSERT_TRUE(g.Script("INIT.SO4", std::string(c.registration) + R"(
        wait 1000000
        end
      tick:
        label v[1] = v[1] + 1
        return_event
    )"));
    int32_t fired = -1;
    EXPECT_EQ(g.Run({"--ticks", std::to_string(c.ticks)}, [&](Engine& e, Host&) { fired = e.script.vars.table[1]; }),
              kExitTickLimit);
    EXPECT_EQ(fired, c.fired) << c.registration << " after " << c.ticks << " steps";
  }
}

// continuous_on keeps the step going past the 8 ms slice until the run mode
// changes.
TEST(EventsTimer, ContinuousRunRepeatsTheStep) {
  // Only one step is allowed. v[2] is set after 20000 rounds, more than a single slice can hold,
  // so it becomes 1 only if the step keeps repeating; the wait then changes the run mode and lets
  // the step finish.
  for (bool continuous : {false, true}) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    ASSERT_TRUE(g.Script("INIT.SO4", std::string(continuous ? "continuous_on\n" : "") + R"(
        do
          label v[1] = v[1] + 1
        loop v[1] < 20000
        let v[2], 1
        wait 1000000
        end
    )"));
    int32_t done = -1;
    EXPECT_EQ(g.Run({"--ticks", "1"}, [&](Engine& e, Host&) { done = e.script.vars.table[2]; }), kExitTickLimit);
    EXPECT_EQ(done, continuous ? 1 : 0) << "continuous " << continuous;
  }
}

TEST(EventsMenu, CloseBoxReachesTheMenuEventAsFFFE) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      menu_event @menu
      do
      loop 1
    menu:
      get_menu_command v[5]
      label v[6] = v[6] + 1
      end
  )"));
  // Each input line starts with the step it belongs to. By step 3 the menu event has been
  // registered.
  g.Text("in.txt", "3 close\n");
  int32_t command = 0, calls = 0;
  EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "10"},
                  [&](Engine& e, Host&) {
                    command = e.script.vars.table[5];
                    calls = e.script.vars.table[6];
                  }),
            kExitEnded);  // the game closed its window itself
  // The handler ends the game itself, so a count of 1 also shows that the close box was delivered
  // once.
  EXPECT_EQ(command, 0xFFFE);
  EXPECT_EQ(calls, 1);
}

TEST(EventsMenu, CloseBoxWithoutAMenuEventDoesNothing) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\ndo\nloop 1\n"));
  // Further apart than the player's two seconds: no quit box either.
  g.Text("in.txt", "2 close\n200 close\n");
  // The 99 is replaced only if the callback runs, so a final 0 is a real count of boxes.
  size_t boxes = 99;
  EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "210"},
                  [&](Engine&, Host& h) { boxes = static_cast<HeadlessHost&>(h).boxes.size(); }),
            kExitTickLimit);
  EXPECT_EQ(boxes, 0u);
}

// Each entry appends its kind as a decimal digit to v[12]: the press gives 0 x 10 + 1 = 1 and the
// release 1 x 10 + 2 = 12. A click at x = 700 would add more digits if it were let through. v[13]
// holds the button's code, 1.
TEST(EventsKey, PrimaryButtonWithFilterThreeSendsPressAndRelease) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      set_key_filter 1, 3
      key_event @key
      do
      loop 1
    key:
      get_key v[10], v[11]
      label v[12] = v[12] * 10 + v[11]
      label v[13] = v[10]
      return_event
  )"));
  g.Text("in.txt", "2 mouse down left 10 10\n4 mouse up left 10 10\n6 mouse click left 700 10  # outside\n");
  std::vector<int32_t> v;
  EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "8"},
                  [&](Engine& e, Host&) { v.assign(e.script.vars.table.begin(), e.script.vars.table.begin() + 14); }),
            kExitTickLimit);
  EXPECT_EQ(v[12], 12);
  EXPECT_EQ(v[13], 1);
}

// The load puts v[5] back from 6 to 5 and v[2005] from 26 to 25, then the script starts again from
// the top. Since v[1500] keeps its 1, the second pass skips the block; were it restored to 0, the
// script would save and load without end.
TEST(EventsSaveGame, LoadGameRestartsTheSavedScript) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      if v[1500] == 0
        label v[5] = 5
        label v[2005] = 25
        save_game "SAVE1.DAT"
        label v[5] = 6
        label v[2005] = 26
        label v[1500] = 1
        label v[1501] = 41
        load_game "SAVE1.DAT"
        label v[6] = 1
      endif
      label v[7] = v[5]
      label v[8] = v[1500]
      label v[9] = v[2005]
      label v[10] = v[1501]
  )"));
  std::vector<int32_t> v;
  std::vector<std::string> boxes;
  EXPECT_EQ(g.Run({"--save-dir", g.dir},
                  [&](Engine& e, Host& h) {
                    v.assign(e.script.vars.table.begin(), e.script.vars.table.begin() + 11);
                    for (auto& b : static_cast<HeadlessHost&>(h).boxes) boxes.push_back(b.text);
                  }),
            kExitEnded);
  // The streamed boxes[0] is evaluated only when the expectation fails, and then the vector has an
  // element.
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  EXPECT_EQ(v[6], 0);  // nothing after load_game ran in the old script
  EXPECT_EQ(v[7], 5);  // saved variables as saved
  EXPECT_EQ(v[9], 25);
  EXPECT_EQ(v[8], 1);  // 1000-1999 keep their values from before the load
  EXPECT_EQ(v[10], 41);
}

}  // namespace

// The check is that the instruction after the off command runs and sets v[2] to 7. No exit event
// is registered, so exit_event_off also covers turning off one that was not on. Three steps are
// too few for the timer event to fire.
TEST(EventsOff, EachOffCommandTurnsItsEventOffAndGoesOn) {
  for (const char* off : {"menu_event_off", "exit_event_off", "timer_event_off", "key_event_off"}) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    ASSERT_TRUE(g.Script("INIT.SO4", std::string("timer_event @tick\nmenu_event @tick\nkey_event @tick\n") + off +
                                         "\nlet v[2], 7\ndo\nloop 1\ntick:\nreturn_event\n"));
    int32_t after = 0;
    EXPECT_EQ(g.Run({"--ticks", "3"}, [&](Engine& e, Host&) { after = e.script.vars.table[2]; }), kExitTickLimit);
    EXPECT_EQ(after, 7) << off;
  }
}
