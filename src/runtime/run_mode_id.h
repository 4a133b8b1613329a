// The run modes: what the engine step does while a mode is on top of the
// mode stack. The stack stores them as 32-bit values; a value outside this
// list does nothing.
#pragma once

#include <cstdint>

enum class RunModeId : int32_t {
  kExecute = 0,       // EngineTick, then a slice of the script
  kHalt = 1,          // a modal box or dialog is open: nothing runs, no tick
  kSteppedCls = 2,    // one phase of a stepped cls per step
  kSteppedCopy = 3,   // one phase of a stepped copy per step
  kTimedWait = 4,     // wait and text pauses: until WaitDeadline
  kMessage = 5,       // message drawing
  kPageWait = 6,      // wait_page and full message pages: until the player advances
  kSelection = 7,     // selections: the tick only; input and events end it
  kAbsoluteWait = 8,  // wait_until: until an absolute time, then the script at once
  kCdWait = 9,        // until CD audio no longer plays
  kMeterCopy = 10,    // file copy with a meter
  kBoxRelease = 11,   // after modal boxes and dialogs: until the keys and buttons are up
  kReleaseWait = 12,  // wait_release: the same as kBoxRelease
  kVideo = 13,        // until the video no longer plays
  kEffect = 14,       // a blocking screen effect: the steps due, until its end or a key
};
