// The layout of message text: control characters, "$" escapes, wrapping
// with the margin and hanging punctuation, the indent character, tabs, in
// horizontal and vertical writing.
#pragma once

#include <cstdint>

struct Engine;

enum LayoutResult : int32_t {
  kLayoutDrawn = 0,     // a character was drawn, or the text ended
  kLayoutPageFull = 1,  // nothing drawn: the page is full
  kLayoutKeyWait = 2,   // $H0
  kLayoutTimeWait = 3,  // $W: the time is in WaitDeadline
};

// Lays out the controls at the message cursor and at most one drawable
// character into window `win`.
LayoutResult LayoutStep(Engine& e, int32_t win, bool refresh);
// The cursor to the line start at the top of the area.
void TextToLineStart(Engine& e, int64_t win);
