// Signed 32-bit division and remainder of the expression machine and the
// arithmetic commands, defined for every pair.
#pragma once

#include <cstdint>

// a / b truncated toward zero; 0 when b is 0. INT_MIN / -1, whose quotient
// does not fit, keeps INT_MIN (what the wrapping hardware quotient would be)
// instead of trapping.
constexpr int32_t SignedDiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (a == INT32_MIN && b == -1) return INT32_MIN;
  return a / b;
}

// The remainder with the sign of a; 0 when b is 0 and for b = -1.
constexpr int32_t SignedMod(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}
