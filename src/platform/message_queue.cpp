/*
 * Keeps events in a deque and timers in a fixed table. Timers do not enter the deque by
 * themselves: a loop asks NextTimerDue, calls TakeDueTimer once the time has come, and pushes the
 * tick.
 */
#include "platform/message_queue.h"

namespace {

MessageQueue::Timer* Find(MessageQueue& q, int id) {
  for (MessageQueue::Timer& t : q.timers)
    if (t.used && t.id == id) return &t;
  return nullptr;
}

// The index of the timer due first, -1 without timers.
int Earliest(const MessageQueue& q) {
  int best = -1;
  for (int i = 0; i < kMaxTimers; ++i) {
    const MessageQueue::Timer& t = q.timers[i];
    if (!t.used) continue;
    const MessageQueue::Timer* b = best < 0 ? nullptr : &q.timers[best];
    // Equal due times go to the lower id, so the order does not depend on table slots.
    if (!b || t.due < b->due || (t.due == b->due && t.id < b->id)) best = i;
  }
  return best;
}

}  // namespace

bool SetQueueTimer(MessageQueue& q, int id, uint64_t period, uint64_t now) {
  MessageQueue::Timer* t = Find(q, id);
  // A free slot is sought only for a new id, so an existing timer can be reset even when the table
  // is full.
  for (int i = 0; !t && i < kMaxTimers; ++i)
    if (!q.timers[i].used) t = &q.timers[i];
  if (!t) return false;
  t->id = id;
  t->period = period ? period : 1;
  t->due = now + t->period;
  t->used = true;
  return true;
}

void KillQueueTimer(MessageQueue& q, int id) {
  if (MessageQueue::Timer* t = Find(q, id)) *t = MessageQueue::Timer{};
  // Without this sweep the client could still receive a tick from a timer it has killed.
  for (auto it = q.events.begin(); it != q.events.end();) {
    if (it->kind == HostEventKind::kTimer && it->code == id)
      it = q.events.erase(it);
    else
      ++it;
  }
}

bool NextTimerDue(const MessageQueue& q, uint64_t* due) {
  int i = Earliest(q);
  if (i < 0) return false;
  *due = q.timers[i].due;
  return true;
}

bool TakeDueTimer(MessageQueue& q, uint64_t now, int* id) {
  int i = Earliest(q);
  if (i < 0 || q.timers[i].due > now) return false;
  MessageQueue::Timer& t = q.timers[i];
  // With due 100 and period 10, a call at 105 schedules 110, while a call at 130 schedules 140 and
  // drops the missed ticks.
  t.due = NextDueAfter(t.due, t.period, now);
  *id = t.id;
  return true;
}

HostEvent TimerTick(int id) {
  HostEvent tick;
  tick.kind = HostEventKind::kTimer;
  tick.code = id;
  return tick;
}

void PushEvent(MessageQueue& q, const HostEvent& event) { q.events.push_back(event); }

bool PopEvent(MessageQueue& q, HostEvent* out) {
  if (q.events.empty()) return false;
  *out = q.events.front();
  q.events.pop_front();
  return true;
}

bool TakeQueuedEvent(MessageQueue& q, HostEventKind first, HostEventKind last, bool remove, HostEvent* out) {
  for (auto it = q.events.begin(); it != q.events.end(); ++it) {
    // The range follows the declaration order of HostEventKind.
    if (it->kind < first || it->kind > last) continue;
    if (out) *out = *it;
    if (remove) q.events.erase(it);
    return true;
  }
  return false;
}

void PostQuitCode(MessageQueue& q, int code) {
  if (!q.quit) q.quit_code = code;
  q.quit = true;
}
