/*
 * Checks a message number against a fixed list, and refuses every number that is not on it.
 */
#include "system/wheel_map.h"

bool WheelMessageAllowed(int32_t message) {
  switch (message) {
    case 0:
    case kWmKeyDown:
    case kWmKeyUp:
    case kWmLButtonDown:
    case kWmLButtonUp:
    case kWmRButtonDown:
    case kWmRButtonUp:
    case kWmMButtonDown:
    case kWmMButtonUp:
      return true;
    default:
      return false;
  }
}
