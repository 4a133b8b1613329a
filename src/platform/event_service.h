// Timers and events: the millisecond clock, timers, the message loop that
// dispatches events to the engine, posted events, the input queue and the
// state of the keyboard and the pointer.
#pragma once

#include <cstdint>

#include "platform/host_events.h"

// The receiver of dispatched events: the main window procedure of the engine.
class HostClient {
 public:
  virtual ~HostClient() = default;
  virtual void HandleEvent(const HostEvent& event) = 0;
};

class EventService {
 public:
  virtual ~EventService() = default;

  // Clock: 32-bit milliseconds that wrap, like the multimedia timer.
  virtual uint32_t TimeMs() = 0;
  // The executor's clock read after each instruction. The headless clock
  // charges the cost of one instruction here, so a slice that never yields
  // still ends.
  virtual uint32_t InstructionClock() = 0;
  // A virtual clock the executor advances itself, by what InstructionClock
  // would charge, without a call per instruction. Null: call
  // InstructionClock.
  struct CountedClock {
    uint64_t* ns = nullptr;
    const uint64_t* cost_ns = nullptr;
  };
  virtual CountedClock Counted() { return {}; }

  // Timers deliver kTimer events with the timer's id; a late timer delivers
  // one event, never a burst. A killed timer delivers nothing more, not even
  // a tick already queued. False when no timer can be made.
  virtual bool SetTimer(int id, uint32_t period_ms) = 0;
  virtual void KillTimer(int id) = 0;

  // The message loop dispatches events to the client until PostQuit.
  // Returns the code given to PostQuit.
  virtual int RunMessageLoop(HostClient& client) = 0;
  virtual void PostQuit(int code) = 0;
  // Queues an event for the main window (a posted command, a close request).
  virtual void PostEvent(const HostEvent& event) = 0;
  // Input queue access for flushing and peeking: removes (or only looks at,
  // when remove is false) the first queued event whose kind lies in
  // [first, last]. Returns false when there is none.
  virtual bool TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) = 0;

  // Async input state: the state of the keyboard and the buttons now,
  // whatever is still queued. Keys are virtual-key codes (platform/vk.h).
  virtual bool KeyIsDown(int vk) = 0;
  // Pointer position in main-window client coordinates (before zoom).
  virtual void PointerPos(int* x, int* y) = 0;
  // Moves the pointer to a point of the main window's client area (the same
  // coordinates). The host refuses points outside the game's view, or when
  // the pointer is not the game's to move; returns whether it moved.
  virtual bool SetPointerPos(int x, int y) = 0;
};
