// Event requests (menu, key, timer, exit) and their entry.
#pragma once

#include <cstdint>

struct Engine;

// Turns the menu, key and timer event requests off (the end commands).
void ClearEventRequests(Engine& e);

// Whether a modal box or dialog is open: kHalt anywhere on the stack.
bool ModalOpen(const Engine& e);

// Enters the registered event `id` (EventId) now, or queues the entry while
// a modal box is open. For the menu event `code` is the command, for the key
// event the key code with `kind` 1 (press) or 2 (release). False when the
// entry failed and the program is stopping. Nothing happens when the event is
// off.
[[nodiscard]] bool RequestEvent(Engine& e, int32_t id, int32_t code, int32_t kind);
// Enters the queued entries once no modal box is open. False on a failure.
[[nodiscard]] bool EnterDeferredEvents(Engine& e);

// The timer event's part of the engine tick. False on a failed entry.
[[nodiscard]] bool TimerEventTick(Engine& e);
