// The messages a script may map the mouse wheel to: the key and button
// messages, nothing else, so a script can make the wheel act like input
// and never like any other message.
#pragma once

#include <cstdint>

constexpr int32_t kWmKeyDown = 0x100;
constexpr int32_t kWmKeyUp = 0x101;
constexpr int32_t kWmLButtonDown = 0x201;
constexpr int32_t kWmLButtonUp = 0x202;
constexpr int32_t kWmRButtonDown = 0x204;
constexpr int32_t kWmRButtonUp = 0x205;
constexpr int32_t kWmMButtonDown = 0x207;
constexpr int32_t kWmMButtonUp = 0x208;

// Message 0 (an empty entry) or one of the above.
bool WheelMessageAllowed(int32_t message);
