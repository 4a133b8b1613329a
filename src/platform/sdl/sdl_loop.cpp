// The message loop: one queue for posted and translated events, timers
// delivered when nothing else waits, and a real wait in between.
#include "platform/sdl/sdl_host_impl.h"

bool SdlHost::SetTimer(int id, uint32_t period_ms) { return SetQueueTimer(queue_, id, period_ms, SDL_GetTicks64()); }

void SdlHost::KillTimer(int id) { KillQueueTimer(queue_, id); }

int SdlHost::MsUntilNextTimer(uint64_t now) const {
  uint64_t due;
  if (!NextTimerDue(queue_, &due)) return -1;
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
  HostEvent ev;
  if (!PopEvent(queue_, &ev)) return false;
  client.HandleEvent(ev);
  return true;
}

int SdlHost::RunMessageLoop(HostClient& client) {
  HostClient* outer = loop_client_;
  loop_client_ = &client;
  while (!queue_.quit) {
    if (DispatchOne(client)) continue;
    PumpSdl();
    if (!queue_.events.empty() || destroy_pending_) continue;
    uint64_t now = SDL_GetTicks64();
    int id = 0;
    if (TakeDueTimer(queue_, now, &id)) {
      Enqueue(TimerTick(id));
      continue;
    }
    if (queue_.quit) break;
    // Open monitors show the engine as it is now.
    if (frame_dirty_ || MonitorsShown()) RenderFrame();
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, MsUntilNextTimer(now))) Translate(ev);
  }
  loop_client_ = outer;
  return queue_.quit_code;
}

void SdlHost::PostQuit(int code) { PostQuitCode(queue_, code); }

void SdlHost::PostEvent(const HostEvent& event) { Enqueue(event); }

bool SdlHost::TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) {
  // Under a box SDL's input belongs to the box.
  if (box_depth_ == 0) PumpSdl();
  return TakeQueuedEvent(queue_, first, last, remove, out);
}
