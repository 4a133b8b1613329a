// Keyboard and mouse input of the main window and the display windows.
#pragma once

#include <cstdint>

struct Engine;

void KeyDown(Engine& e, int32_t vk);
void KeyUp(Engine& e, int32_t vk);
// Button handlers: window n, point in surface coordinates.
void PrimaryDown(Engine& e, int32_t n, int32_t x, int32_t y);
void PrimaryUp(Engine& e, int32_t n, int32_t x, int32_t y);
void SecondaryDown(Engine& e, int32_t n, int32_t x, int32_t y);
void SecondaryUp(Engine& e, int32_t n, int32_t x, int32_t y);
void MiddleDown(Engine& e, int32_t n, int32_t x, int32_t y);
void MiddleUp(Engine& e, int32_t n, int32_t x, int32_t y);
void MouseMove(Engine& e, int32_t n, int32_t x, int32_t y);

// Ends a page wait (kPageWait) by `code`.
void PageAdvance(Engine& e, int32_t code);
// The input state a script run starts from: no wait keys, no key-event
// filter, no last keys, no deferred event entries.
void ResetInput(Engine& e);
// WaitKeyTable entries: a key (0-255; 1, 2, 4 the buttons) set to a value,
// 1 letting it end a key wait; keys outside the table do nothing.
void SetWaitKey(Engine& e, int32_t vk, int32_t value);
void ClearWaitKeys(Engine& e);
// Drops at most one queued button and key message of each kind.
void FlushInput(Engine& e);
// Shift + D, F, P, R, W: the debug monitors. Returns whether the key was one.
bool DebugHotkeys(Engine& e, int32_t vk);
