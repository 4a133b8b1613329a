// Deadlines on the host's wrapping 32-bit millisecond clock. Compared as a
// signed difference, so a deadline past the wrap still lies ahead.
#pragma once

#include <cstdint>

// Whether `now` has reached `deadline`.
constexpr bool ClockReached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }
// Whether `now` lies after `deadline`.
constexpr bool ClockPassed(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) > 0; }
