// The message loop: one queue for posted and translated events, timers
// delivered when nothing else waits, and a real wait in between.
#include "platform/sdl/sdl_host_impl.h"
#include "platform/sdl/timer_schedule.h"

bool SdlHost::SetTimer(int id, uint32_t period_ms) {
  Timer t;
  t.period = period_ms ? period_ms : 1;
  t.next_due = SDL_GetTicks64() + t.period;
  timers_[id] = t;
  return true;
}

void SdlHost::KillTimer(int id) {
  timers_.erase(id);
  // A tick already queued for the timer goes with it.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->kind == HostEventKind::kTimer && it->code == id)
      it = queue_.erase(it);
    else
      ++it;
  }
}

bool SdlHost::TakeDueTimer(uint64_t now, int* id) {
  auto next = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (next == timers_.end() || it->second.next_due < next->second.next_due) next = it;
  if (next == timers_.end() || next->second.next_due > now) return false;
  Timer& t = next->second;
  t.next_due = NextTimerDue(t.next_due, t.period, now);
  *id = next->first;
  return true;
}

int SdlHost::MsUntilNextTimer(uint64_t now) const {
  if (timers_.empty()) return -1;
  uint64_t due = UINT64_MAX;
  for (const auto& [id, t] : timers_)
    if (t.next_due < due) due = t.next_due;
  if (due <= now) return 0;
  uint64_t wait = due - now;
  return wait > 1000000 ? 1000000 : static_cast<int>(wait);
}

bool SdlHost::DispatchOne(HostClient& client) {
  if (destroy_pending_) {
    // The window counts as gone while the client handles its destruction.
    HostEvent ev;
    ev.kind = HostEventKind::kDestroy;
    client.HandleEvent(ev);
    destroy_pending_ = false;
    DestroyWindowNow();
    return true;
  }
  if (queue_.empty()) return false;
  HostEvent ev = queue_.front();
  queue_.pop_front();
  client.HandleEvent(ev);
  return true;
}

int SdlHost::RunMessageLoop(HostClient& client) {
  HostClient* outer = loop_client_;
  loop_client_ = &client;
  while (!quit_) {
    if (DispatchOne(client)) continue;
    PumpSdl();
    if (!queue_.empty() || destroy_pending_) continue;
    uint64_t now = SDL_GetTicks64();
    int id = 0;
    if (TakeDueTimer(now, &id)) {
      HostEvent tick;
      tick.kind = HostEventKind::kTimer;
      tick.code = id;
      Enqueue(tick);
      continue;
    }
    if (quit_) break;
    if (frame_dirty_) RenderFrame();
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, MsUntilNextTimer(now))) Translate(ev);
  }
  loop_client_ = outer;
  return quit_code_;
}

void SdlHost::PostQuit(int code) {
  if (!quit_) quit_code_ = code;
  quit_ = true;
}

void SdlHost::PostEvent(const HostEvent& event) { Enqueue(event); }

bool SdlHost::TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) {
  // Under a box SDL's input belongs to the box.
  if (box_depth_ == 0) PumpSdl();
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->kind < first || it->kind > last) continue;
    if (out) *out = *it;
    if (remove) queue_.erase(it);
    return true;
  }
  return false;
}
