// Waits, the clock and the switches of the general commands.
#include <gtest/gtest.h>

#include "platform/civil_time.h"
#include "test_general_fixture.h"

namespace {

void SetClockMs(ScriptRun& r, uint64_t ms) { r.host.clock_ns = ms * 1'000'000u; }

}  // namespace

TEST(GeneralWaits, WaitZeroGoesOnAndWaitHundredYieldsForAtLeastHundredMs) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("get_time_ms v[1]\n"
              "wait 0\n"
              "get_time_ms v[2]\n"
              "wait 100\n"
              "get_time_ms v[3]\n"))
      << r.error;
  r.SetVar(3, -1);
  r.Steps(1);
  EXPECT_EQ(r.Var(2), r.Var(1));  // same slice: wait 0 did not yield
  EXPECT_EQ(RunMode(r.e), RunModeId::kTimedWait);
  EXPECT_EQ(r.Var(3), -1);
  r.StepsUntil(20, [&] { return r.Var(3) != -1; });
  ASSERT_NE(r.Var(3), -1);
  EXPECT_GE(r.Var(3) - r.Var(2), 100);
  EXPECT_LT(r.Var(3) - r.Var(2), 100 + 2 * 16);
}

// A deadline past the wrap of the 32-bit clock still lies ahead.
TEST(GeneralWaits, TimedWaitAcrossTheClockWrap) {
  GeneralRun r;
  ASSERT_TRUE(r.Start("wait 100\nlet v[5], 1\n")) << r.error;
  SetClockMs(r, 0xFFFFFFFFull - 40);
  r.Steps(1);
  EXPECT_EQ(RunMode(r.e), RunModeId::kTimedWait);
  r.Steps(3);  // 48 ms later the clock has wrapped; 100 ms have not passed
  EXPECT_EQ(RunMode(r.e), RunModeId::kTimedWait);
  EXPECT_EQ(r.Var(5), 0);
  r.StepsUntil(10, [&] { return r.Var(5) == 1; });
  EXPECT_EQ(r.Var(5), 1);
}

// wait_until ends one second after its target.
TEST(GeneralWaits, WaitUntilEndsASecondAfterItsTarget) {
  struct Case {
    int32_t target_from_now;
    bool waits;
  };
  const Case cases[] = {{-2000, false}, {-1001, false}, {-500, true}, {200, true}};
  for (const Case& c : cases) {
    GeneralRun r;
    ASSERT_TRUE(
        r.Start("get_time_ms v[1]\n"
                "wait_until v[1] + v[9]\n"
                "get_time_ms v[2]\n"))
        << r.error;
    SetClockMs(r, 100000);
    r.SetVar(9, c.target_from_now);
    r.SetVar(2, -1);
    r.Steps(1);
    EXPECT_EQ(RunMode(r.e) == RunModeId::kAbsoluteWait, c.waits) << c.target_from_now;
    r.StepsUntil(200, [&] { return r.Var(2) != -1; });
    ASSERT_NE(r.Var(2), -1) << c.target_from_now;
    if (c.waits) {
      EXPECT_GT(r.Var(2) - r.Var(1), c.target_from_now + 1000) << c.target_from_now;
    }
  }
}

TEST(GeneralWaits, BusyWaitEndsOnTheVirtualClockAndFarTargetsWaitNormally) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("get_time_ms v[1]\n"
              "busy_wait_until v[1] + 50\n"
              "get_time_ms v[2]\n"
              "busy_wait_until v[2] - 10\n"
              "get_time_ms v[3]\n"
              "busy_wait_until v[3] + 120000\n"
              "let v[4], 1\n"))
      << r.error;
  for (int v : {2, 3}) r.SetVar(v, -1);
  r.Steps(1);
  EXPECT_EQ(r.e.runtime.steps, 1u);
  EXPECT_GE(static_cast<int32_t>(r.host.TimeMs()) - r.Var(1), 50);  // spun on the clock within one step
  r.StepsUntil(5, [&] { return r.Var(3) != -1; });
  EXPECT_GE(r.Var(2) - r.Var(1), 50);
  EXPECT_LE(r.Var(3) - r.Var(2), 1);  // a target behind the clock ends at once
  r.StepsUntil(5, [&] { return RunMode(r.e) == RunModeId::kTimedWait; });
  EXPECT_EQ(RunMode(r.e), RunModeId::kTimedWait);  // two minutes ahead: a timed wait, the player runs on
  EXPECT_EQ(r.Var(4), 0);
  SetClockMs(r, static_cast<uint32_t>(r.Var(3)) + 120000);
  r.Steps(2);
  EXPECT_EQ(r.Var(4), 1);
}

// get_time reads the host's calendar: the headless host's fixed date moved
// on by the virtual clock, or the date the calendar was started at.
TEST(GeneralWaits, GetTimeGivesTheCalendarFields) {
  struct Case {
    const char* start;  // null: the headless default
    uint64_t clock_ms;  // before the step, which adds 16 ms
    int32_t want[8];    // year, month, day of the week, day, hour, minute, second, ms
  } cases[] = {
      {nullptr, 0, {2000, 1, 6, 1, 12, 0, 0, 16}},
      {"2024-03-03T12:00:00", 0, {2024, 3, 0, 3, 12, 0, 0, 16}},  // a Sunday stores 0
      {"2024-03-03T23:59:59", 984, {2024, 3, 1, 4, 0, 0, 0, 0}},  // the next day at midnight
      {"2024-02-28T23:59:59", 1234, {2024, 2, 4, 29, 0, 0, 0, 250}},
      {"1999-12-31T23:59:00", 61000 - 16, {2000, 1, 6, 1, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    GeneralRun r;
    ASSERT_TRUE(r.Start("get_time v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]\n")) << r.error;
    if (c.start) {
      int64_t seconds;
      ASSERT_TRUE(ParseDateTime(c.start, &seconds)) << c.start;
      r.host.wall.Start(&r.host, seconds);
    }
    SetClockMs(r, c.clock_ms);
    r.Steps(1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.Var(i + 1), c.want[i]) << (c.start ? c.start : "default") << " field " << i;
  }
}

// auto_advance_* yield; the click-on-press and animation switches do not.
TEST(GeneralWaits, SwitchesAndTheTransitionPattern) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("auto_advance_on\n"
              "let v[5], 1\n"
              "click_on_press_on\n"
              "anime_on\n"
              "set_transition_pattern 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -1\n"
              "auto_advance_off\n"
              "let v[6], 1\n"
              "click_on_press_off\n"
              "anime_off\n"))
      << r.error;
  r.Steps(1);
  EXPECT_EQ(r.e.runtime.auto_advance, 1);
  EXPECT_EQ(r.Var(5), 0);
  r.Steps(1);
  EXPECT_EQ(r.e.runtime.click_on_press, 1);
  EXPECT_EQ(r.e.script.general.anime_enabled, 1);
  EXPECT_EQ(r.e.runtime.auto_advance, 0);
  EXPECT_EQ(r.Var(6), 0);
  const auto& p = r.e.graphics.blit.patterns;
  EXPECT_EQ(p[0][0][0], 1u);
  EXPECT_EQ(p[0][0][1], 2u);
  EXPECT_EQ(p[0][3][0], 7u);
  EXPECT_EQ(p[0][7][1], 0xFFFFFFFFu);
  EXPECT_NE(p[1][0][0], 1u);  // only set 0 changes
  r.Steps(1);
  EXPECT_EQ(r.Var(6), 1);
  EXPECT_EQ(r.e.runtime.click_on_press, 0);
  EXPECT_EQ(r.e.script.general.anime_enabled, 0);
}

TEST(GeneralWaits, WaitReleaseFlushesAndWaitsForReleasedInput) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("wait_release 2\n"
              "let v[5], 1\n"
              "wait_release\n"
              "let v[6], 1\n"))
      << r.error;
  HostEvent down;
  down.kind = HostEventKind::kKeyDown;
  down.code = 'A';
  r.host.InjectEvent(down);
  r.Steps(1);
  EXPECT_FALSE(r.host.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyDown, false, nullptr));
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);  // flags 2: flushed, yielded, no release wait
  EXPECT_EQ(r.Var(5), 0);
  HostEvent press;
  press.kind = HostEventKind::kMouseDown;
  press.code = kMouseLeft;
  r.host.InjectEvent(press);
  r.Steps(1);
  EXPECT_EQ(r.Var(5), 1);
  EXPECT_EQ(RunMode(r.e), RunModeId::kReleaseWait);
  r.Steps(5);
  EXPECT_EQ(RunMode(r.e), RunModeId::kReleaseWait);  // the primary button is still down
  EXPECT_EQ(r.Var(6), 0);
  HostEvent release = press;
  release.kind = HostEventKind::kMouseUp;
  r.host.InjectEvent(release);
  r.StepsUntil(5, [&] { return r.Var(6) == 1; });
  EXPECT_EQ(r.Var(6), 1);
}

// A clock that does not move while the busy wait spins (no instruction
// cost) cannot hold the player: the wait goes on as a timed wait.
TEST(GeneralWaits, BusyWaitOnAStalledClockBecomesATimedWait) {
  GeneralRun r;
  ASSERT_TRUE(
      r.Start("get_time_ms v[1]\n"
              "busy_wait_until v[1] + 50\n"
              "get_time_ms v[2]\n"))
      << r.error;
  r.host.instruction_cost_ns = 0;
  r.SetVar(2, -1);
  r.Steps(1);
  EXPECT_EQ(RunMode(r.e), RunModeId::kTimedWait);
  r.StepsUntil(10, [&] { return r.Var(2) != -1; });
  EXPECT_GE(r.Var(2) - r.Var(1), 50);
}
