// The queue of one message loop, shared by the backends: posted and input
// events in arrival order, the timer table whose ticks the loop queues when
// nothing else waits, and the quit request. Time is counted in the unit of
// the backend's clock (the headless host's nanoseconds, SDL's milliseconds).
#pragma once

#include <cstdint>
#include <deque>

#include "platform/host_events.h"

constexpr int kMaxTimers = 16;

struct MessageQueue {
  struct Timer {
    int id = 0;
    uint64_t period = 0;
    uint64_t due = 0;
    bool used = false;
  };
  Timer timers[kMaxTimers];
  std::deque<HostEvent> events;
  bool quit = false;
  int quit_code = 0;
};

// Sets or resets timer `id` to fire every `period` (0 counts as 1) from
// `now`. False when the table is full.
bool SetQueueTimer(MessageQueue& q, int id, uint64_t period, uint64_t now);
// The timer goes, and so does any tick of it still queued.
void KillQueueTimer(MessageQueue& q, int id);
// The earliest due time of any timer; false without timers.
bool NextTimerDue(const MessageQueue& q, uint64_t* due);
// The earliest timer due by `now` (the lower id first on a tie), its next
// tick scheduled; false when none is due. The caller delivers the tick.
bool TakeDueTimer(MessageQueue& q, uint64_t now, int* id);
// The kTimer event of timer `id`.
HostEvent TimerTick(int id);
// One period on from when a timer was due; a timer that fell behind by more
// than that counts from now, so it fires once late and never in a burst.
constexpr uint64_t NextDueAfter(uint64_t due, uint64_t period, uint64_t now) {
  uint64_t next = due + period;
  return next <= now ? now + period : next;
}

void PushEvent(MessageQueue& q, const HostEvent& event);
bool PopEvent(MessageQueue& q, HostEvent* out);
// The first queued event whose kind lies in [first, last], removed when
// `remove`; false when there is none.
bool TakeQueuedEvent(MessageQueue& q, HostEventKind first, HostEventKind last, bool remove, HostEvent* out);
// The first code given stands.
void PostQuitCode(MessageQueue& q, int code);
