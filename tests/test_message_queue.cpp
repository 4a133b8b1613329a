// The message queue both backends share: timers, their ticks and the queue.
#include <gtest/gtest.h>

#include <vector>

#include "platform/message_queue.h"

namespace {

std::vector<int> Drain(MessageQueue& q) {
  std::vector<int> codes;
  HostEvent ev;
  while (PopEvent(q, &ev)) codes.push_back(ev.kind == HostEventKind::kTimer ? ev.code : -1);
  return codes;
}

}  // namespace

TEST(MessageQueue, NextDueKeepsTheBeatOrCountsFromNow) {
  struct Case {
    uint64_t due, period, now, next;
  } cases[] = {
      {100, 16, 100, 116},  // on time
      {100, 16, 110, 116},  // a little late: keeps its beat
      {100, 16, 116, 132},  // a whole period late
      {100, 16, 500, 516},  // far behind: once, then from now
  };
  for (const Case& c : cases) EXPECT_EQ(NextDueAfter(c.due, c.period, c.now), c.next) << c.now;
}

// A timer that fell far behind delivers one tick, not a burst; a killed
// timer's tick already queued goes with it, and it delivers nothing more.
TEST(MessageQueue, LateTimerCoalescesAndAKilledTimerDeliversNothingMore) {
  MessageQueue q;
  ASSERT_TRUE(SetQueueTimer(q, 100, 16, 0));
  ASSERT_TRUE(SetQueueTimer(q, 7, 40, 0));
  int id = 0;
  EXPECT_FALSE(TakeDueTimer(q, 15, &id));
  // At 100 timer 100 is five periods late and timer 7 one.
  ASSERT_TRUE(TakeDueTimer(q, 100, &id));
  EXPECT_EQ(id, 100);
  PushEvent(q, TimerTick(id));
  ASSERT_TRUE(TakeDueTimer(q, 100, &id));
  EXPECT_EQ(id, 7);
  PushEvent(q, TimerTick(id));
  EXPECT_FALSE(TakeDueTimer(q, 100, &id));
  uint64_t due = 0;
  ASSERT_TRUE(NextTimerDue(q, &due));
  EXPECT_EQ(due, 116u);

  HostEvent key;
  key.kind = HostEventKind::kKeyDown;
  PushEvent(q, key);
  PushEvent(q, TimerTick(100));  // a second tick of it, behind the key
  KillQueueTimer(q, 100);
  EXPECT_EQ(Drain(q), (std::vector<int>{7, -1}));
  std::vector<int> later;
  for (uint64_t now = 100; now <= 400; now += 8)
    while (TakeDueTimer(q, now, &id)) later.push_back(id);
  EXPECT_EQ(later, (std::vector<int>{7, 7, 7, 7, 7, 7, 7}));  // 140, 180, ... 380
}

TEST(MessageQueue, TimerTableResetsInPlaceAndRefusesWhenFull) {
  MessageQueue q;
  for (int i = 0; i < kMaxTimers; ++i) ASSERT_TRUE(SetQueueTimer(q, i, 10 + i, 0));
  EXPECT_FALSE(SetQueueTimer(q, 99, 5, 0));
  EXPECT_TRUE(SetQueueTimer(q, 3, 1, 50));  // a reset takes no new entry
  int id = 0;
  ASSERT_TRUE(TakeDueTimer(q, 51, &id));
  EXPECT_EQ(id, 0);  // due 10: the earliest, though 3 is due too
  KillQueueTimer(q, 5);
  EXPECT_TRUE(SetQueueTimer(q, 99, 0, 0));  // the freed entry; period 0 counts as 1
  ASSERT_TRUE(TakeDueTimer(q, 1, &id));
  EXPECT_EQ(id, 99);
}
