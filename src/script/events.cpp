/*
 * Routes events to the entries the script registered. RequestEvent enters one at once, or queues
 * it while a modal box is open, and EnterDeferredEvents replays that queue in arrival order.
 * TimerEventTick sends the timer event down the same route. They share EventState, and a false
 * result means the caller must stop.
 */
#include "script/events.h"

#include "platform/logger.h"
#include "runtime/engine.h"
#include "script/calls.h"

namespace {

bool Enter(Engine& e, const DeferredEvent& d) {
  EventState& ev = e.script.events;
  EventRequest& r = ev.request[d.event];
  // Tested again because a queued event may have been turned off since; dropping it counts as
  // success.
  if (r.kind == kEventOff) return true;
  if (d.event == kMenuEvent) ev.last_menu_command = static_cast<uint16_t>(d.code);
  if (d.event == kKeyEvent) {
    ev.last_key = d.code;
    ev.last_key_kind = d.kind;
  }
  if (r.kind == kEventAddress) {
    TextRef text = r.text;  // the entry may change the registration; keep the text
    return EnterEventAt(e, text, r.offset);
  }
  return EnterEventFile(e, r.name);
}

}  // namespace

void ClearEventRequests(Engine& e) {
  for (int id : {kMenuEvent, kKeyEvent, kTimerEvent}) {
    EventRequest& r = e.script.events.request[id];
    r.kind = kEventOff;
    r.text.reset();
  }
}

bool ModalOpen(const Engine& e) {
  const ModeStack& s = e.runtime.modes;
  for (int i = 0; i <= s.top && i < kModeStackSize; ++i)
    if (ModeAt(s, i) == RunModeId::kHalt) return true;
  return false;
}

bool RequestEvent(Engine& e, int32_t id, int32_t code, int32_t kind) {
  if (id < 0 || id >= kEventCount) return true;
  EventState& ev = e.script.events;
  DeferredEvent d{id, code, kind};
  if (ev.request[id].kind == kEventOff) {
    // Recorded even while the event is off, so get_menu_command still sees the choice.
    if (id == kMenuEvent) ev.last_menu_command = static_cast<uint16_t>(code);
    return true;
  }
  if (ModalOpen(e)) {
    if (ev.deferred_count >= kDeferredEvents) {
      LogWrite(e.log, LogLevel::kWarn, "event: %d entries wait for a box to close; event %d dropped", kDeferredEvents,
               id);
      return true;
    }
    ev.deferred[ev.deferred_count++] = d;
    return true;
  }
  return Enter(e, d);
}

bool EnterDeferredEvents(Engine& e) {
  EventState& ev = e.script.events;
  if (ev.deferred_count == 0 || ModalOpen(e)) return true;
  int32_t n = ev.deferred_count;
  DeferredEvent list[kDeferredEvents];
  // The queue is copied and emptied first, so events requested during these entries queue afresh
  // and do not overwrite the list being walked.
  for (int32_t i = 0; i < n; ++i) list[i] = ev.deferred[i];
  ev.deferred_count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (!Enter(e, list[i]) || e.runtime.stopping) return false;
  return true;
}

bool TimerEventTick(Engine& e) {
  EventState& ev = e.script.events;
  int32_t before = ev.timer_countdown;
  // Wrapping arithmetic: a negative period counts down through the wrap.
  ev.timer_countdown = static_cast<int32_t>(static_cast<uint32_t>(before) - 1u);
  if (before != 0) return true;
  // The count restarts even while the event is off, so turning it on without a new registration
  // would not reset the rhythm.
  ev.timer_countdown = static_cast<int32_t>(static_cast<uint32_t>(ev.timer_period) + 1u);
  if (ev.request[kTimerEvent].kind == kEventOff) return true;
  return RequestEvent(e, kTimerEvent, 0, 0);
}
