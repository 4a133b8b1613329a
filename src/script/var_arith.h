// Signed division of the variable commands, defined for every pair.
#pragma once

#include <cstdint>

// a / b truncated toward zero; 0 when a or b is 0; INT_MIN / -1 is INT_MIN.
int32_t SignedDiv(int32_t a, int32_t b);
// The remainder with the sign of a; 0 when a or b is 0, and for b = -1.
int32_t SignedMod(int32_t a, int32_t b);
