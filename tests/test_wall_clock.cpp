// The calendar: date arithmetic, --date texts and the headless host's clock.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/civil_time.h"
#include "platform/headless/headless_host.h"

TEST(CivilTime, AgreesWithTheSystemsUtcCalendar) {
  // Every 37 days and an hour or so, from before 1970 to past 2100.
  for (int64_t s = -400LL * 86400; s < 5'000'000'000LL; s += 37 * 86400 + 3677) {
    time_t t = static_cast<time_t>(s);
    struct tm tm;
    ASSERT_TRUE(gmtime_r(&t, &tm));
    CivilTime c = CivilFromSeconds(s, 5);
    ASSERT_EQ(c.year, tm.tm_year + 1900) << s;
    ASSERT_EQ(c.month, tm.tm_mon + 1) << s;
    ASSERT_EQ(c.day, tm.tm_mday) << s;
    ASSERT_EQ(c.day_of_week, tm.tm_wday) << s;
    ASSERT_EQ(c.hour * 3600 + c.minute * 60 + c.second, tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) << s;
    EXPECT_EQ(c.millisecond, 5);
    int64_t back = 0;
    ASSERT_TRUE(SecondsFromCivil(c, &back));
    ASSERT_EQ(back, s);
  }
}

TEST(CivilTime, DateTexts) {
  struct Case {
    const char* text;
    bool ok;
    int64_t seconds;
  } cases[] = {
      {"2000-01-01T12:00:00", true, kHeadlessDate},
      {"1970-01-01T00:00:00", true, 0},
      {"2024-02-29T23:59:59", true, 1709251199},
      {"9999-12-31T23:59:59", true, 253402300799},
      {"2023-02-29T00:00:00", false, 0},  // not a leap year
      {"2100-02-29T00:00:00", false, 0},  // a century, not a leap year
      {"2000-02-29T00:00:00", true, 951782400},
      {"2000-04-31T00:00:00", false, 0},
      {"2000-13-01T00:00:00", false, 0},
      {"2000-00-10T00:00:00", false, 0},
      {"2000-01-01T24:00:00", false, 0},
      {"2000-01-01T12:60:00", false, 0},
      {"1969-12-31T23:59:59", false, 0},
      {"2000-01-01 12:00:00", false, 0},
      {"2000-1-01T12:00:00", false, 0},
      {"2000-01-01T12:00:00Z", false, 0},
      {"2000-01-01T12:00:0x", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    int64_t s = -1;
    EXPECT_EQ(ParseDateTime(c.text, &s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s, c.seconds) << c.text;
    }
  }
}

// The headless calendar moves with the virtual clock, also across the wrap
// of the 32-bit millisecond clock.
TEST(DatedWallClock, FollowsTheHostClockAcrossItsWrap) {
  HeadlessHost h;
  EXPECT_EQ(h.wall.Now().seconds, kHeadlessDate);
  h.clock_ns = 2'500'000'000;  // 2.5 s
  WallTime t = h.wall.Now();
  EXPECT_EQ(t.seconds, kHeadlessDate + 2);
  EXPECT_EQ(t.millisecond, 500);

  h.clock_ns = (uint64_t{1} << 32) * 1'000'000 - 10'000'000;  // 10 ms before the wrap
  h.wall.Start(&h, 0);
  h.clock_ns += 1'030'000'000;
  t = h.wall.Now();
  EXPECT_EQ(h.TimeMs(), 1020u);  // wrapped
  EXPECT_EQ(t.seconds, 1);
  EXPECT_EQ(t.millisecond, 30);
}
