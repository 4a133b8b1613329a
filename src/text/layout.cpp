/*
 * Lays out the message one step at a time: controls move the window's text cursor, set variables
 * or end the step with a wait, and the first drawable character is measured, wrapped, drawn and
 * passed. The position in the text lives in the message state and the drawing position in the
 * window, so each call resumes where the last one stopped. A character that meets a full page
 * stays at the message cursor for a later call.
 */
#include "text/layout.h"

#include "graphics/window_table.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "text/draw_char.h"
#include "text/kanji_window.h"
#include "text/text_area.h"

namespace {

// The reference full-width character of vertical columns: "あ".
const char kColumnRef[] = "\x82\xA0";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Callers add in 64 bits and keep the low 32 here, so extreme coordinates from a script wrap round
// instead of overflowing a signed value.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

bool VarInTable(const Engine& e, int64_t n) { return n >= 0 && n < static_cast<int64_t>(e.script.vars.table.size()); }

// A number of an escape: digits, "R" digits (that variable's value) or "VR"
// digits (the variable a variable names). A variable outside the table
// makes the number missing. Advances past what it read.
bool ReadNumber(const Engine& e, const char*& p, int32_t* out) {
  int deref = 0;
  if (Upper(p[0]) == 'V' && Upper(p[1]) == 'R') {
    deref = 2;
    p += 2;
  } else if (Upper(p[0]) == 'R') {
    deref = 1;
    p += 1;
  }
  // An R or VR prefix is already consumed at this point, so a caller that keeps p resumes after
  // it.
  if (!IsDigit(*p)) return false;
  // Unsigned, so that an overlong run of digits wraps.
  uint32_t n = 0;
  while (IsDigit(*p)) n = n * 10u + static_cast<uint32_t>(*p++ - '0');
  int64_t v = static_cast<int32_t>(n);
  // With variable 5 holding 12, R5 gives 12 and VR5 goes round again to read variable 12. Each
  // index is checked first, as a variable may hold any value.
  for (int i = 0; i < deref; ++i) {
    if (!VarInTable(e, v)) return false;
    v = e.script.vars.table[static_cast<size_t>(v)];
  }
  *out = static_cast<int32_t>(v);
  return true;
}

// "R" n "=" v: sets variable n, when it is one of the table. False when a
// part is missing (p is left where it was found missing).
bool SetFromEscape(Engine& e, const char*& p) {
  if (Upper(*p) != 'R') return false;
  ++p;
  int32_t n = 0, v = 0;
  if (!ReadNumber(e, p, &n) || *p != '=') return false;
  ++p;
  if (!ReadNumber(e, p, &v)) return false;
  // A target outside the table still counts as a complete escape, so none of it is drawn as text.
  if (VarInTable(e, n))
    e.script.vars.table[static_cast<size_t>(n)] = v;
  else
    LogWrite(e.log, LogLevel::kWarn, "message: $B sets variable %d, which is outside the table", n);
  return true;
}

void ClearThen(Engine& e, int32_t win, int32_t m) {
  // Mode 0 only clears, 1 and 3 only move the cursor, 2 and 4 clear and then move it. Other values
  // do nothing.
  if (m == 0 || m == 2 || m == 4) ClearTextArea(e, win);
  if (m == 1 || m == 2) TextHome(e, win);
  if (m == 3 || m == 4) TextToLineStart(e, win);
}

}  // namespace

void TextToLineStart(Engine& e, int64_t win) {
  SubWin* r = Win(e, win);
  if (!r) return;
  // line_start is a y coordinate in vertical writing and an x coordinate in horizontal.
  if (e.text.vertical) {
    r->cursor_x = r->area_x;
    r->cursor_y = r->line_start;
  } else {
    r->cursor_x = r->line_start;
    r->cursor_y = r->area_y;
  }
}

LayoutResult LayoutStep(Engine& e, int32_t win, bool refresh) {
  SubWin* r = Win(e, win);
  char* buf = e.script.vars.message_buffer;
  // With this byte and the cap on the cursor there is always a NUL at or after the cursor, which
  // the scans below need in order to stop.
  buf[kMessageBufferSize - 1] = 0;
  MessageState& m = e.text.message;
  if (m.cursor >= kMessageBufferSize) m.cursor = kMessageBufferSize - 1;
  const bool vertical = e.text.vertical;
  for (;;) {
    const char* p = buf + m.cursor;
    char c = *p;
    if (!r) {  // no such window: the message ends
      while (buf[m.cursor]) ++m.cursor;
      return kLayoutDrawn;
    }
    if (c == 0) return kLayoutDrawn;
    auto step_to = [&](const char* q) { m.cursor = static_cast<size_t>(q - buf); };
    if (c == '-' || c == '/') {
      if (vertical) {
        Extent ref = CharExtent(e, kColumnRef);
        r->cursor_x = Wrap(int64_t{r->cursor_x} - ref.w);
        r->cursor_y = c == '-' ? r->area_y : r->line_start;
        step_to(p + 1);
        if (!p[1]) return kLayoutDrawn;
        // Columns run leftward from area_x. With area_x 600, width 200 and a reference width of
        // 24, a column may start at 424 but not at 423.
        if (int64_t{r->cursor_x} - ref.w < int64_t{r->area_x} - r->area_width) return kLayoutPageFull;
      } else {
        CharCell cell = MeasureChar(e, p);
        // "-" gives up the indented line start, while "/" returns to it.
        if (c == '-') r->line_start = r->area_x;
        r->cursor_x = r->line_start;
        r->cursor_y = Wrap(int64_t{r->cursor_y} + cell.h);
        step_to(p + 1);
        // A break that ends the text reports no full page, as nothing is left to place.
        if (!p[1]) return kLayoutDrawn;
        if (int64_t{r->cursor_y} + cell.h > int64_t{r->area_y} + r->area_height) return kLayoutPageFull;
      }
      continue;
    }
    if (c == '_') {
      int32_t t = r->tab_pitch;
      if (t != 0) {
        int32_t& pos = vertical ? r->cursor_y : r->cursor_x;
        int32_t base = vertical ? r->area_y : r->area_x;
        // Rounds up to the next stop: with base 10 and pitch 32, position 50 moves to 74, and 74
        // stays. A pitch of 0 would divide by zero, hence the test above.
        pos = Wrap((int64_t{pos} - base + t - 1) / t * t + base);
      }
      step_to(p + 1);
      if (!p[1]) return kLayoutDrawn;
      continue;
    }
    if (c == '|') {
      r->line_start = vertical ? r->cursor_y : r->cursor_x;
      step_to(p + 1);
      if (!p[1]) return kLayoutDrawn;
      continue;
    }
    if (c == '$') {
      const char* q = p + 1;
      char k = Upper(*q);
      if (*q == 0) {
        step_to(q);
        return kLayoutDrawn;
      }
      if (k == '.') {
        step_to(q + 1);
        continue;
      }
      if (k == 'B') {
        ++q;
        bool done = SetFromEscape(e, q);
        step_to(q);
        if (done) continue;
        // The escape ends where it broke off: that character is drawn.
      } else if (k == 'C') {
        ++q;
        int32_t n = 0, v = 0;
        bool whole = ReadNumber(e, q, &n) && *q == '=';
        if (whole) whole = ReadNumber(e, ++q, &v);
        if (whole) {
          if (n >= 0 && n < kTextVarCount) {
            TextOverride& o = m.overrides[n];
            int32_t var = kTextVarFirst + n;
            // The value is saved only on the first override, so a second $C for the same setting
            // does not replace the original with an overridden value.
            if (!o.in_use) {
              o.saved = e.script.vars.table[static_cast<size_t>(var)];
              o.in_use = true;
            }
            e.script.vars.table[static_cast<size_t>(var)] = v;
            step_to(q);
            continue;
          }
          if (!m.bad_c_logged) {
            LogWrite(e.log, LogLevel::kWarn, "message: $C%d has no text setting (0-6); drawn as text", n);
            m.bad_c_logged = true;
          }
          // Drawing then starts at the C, whereas an incomplete $C resumes where reading stopped.
          q = p + 1;  // the escape is text
        }
        step_to(q);
      } else if (k == 'H') {
        ++q;
        int32_t n = 0;
        const char* after_h = q;
        if (!ReadNumber(e, q, &n)) {
          // Without a number only "$H" is consumed, and the next call lays out what follows it.
          step_to(after_h);
          return kLayoutDrawn;
        }
        if (n == 0) {
          step_to(q);
          return kLayoutKeyWait;
        }
        // A non-zero number: no key wait; one character is passed over and
        // a variable may be set as by $B.
        if (*q) q += CharBytes(q);
        bool done = SetFromEscape(e, q);
        step_to(q);
        if (done) continue;
      } else if (k == 'M') {
        ++q;
        int32_t n = 0;
        bool have = ReadNumber(e, q, &n);
        step_to(q);
        if (have) {
          ClearThen(e, win, n);
          continue;
        }
      } else if (k == 'W') {
        ++q;
        int32_t t = 0;
        bool have = ReadNumber(e, q, &t);
        step_to(q);
        if (have) {
          e.runtime.wait_deadline = static_cast<uint32_t>(t);
          return kLayoutTimeWait;
        }
        // Back to the loop, so a control character after a broken $W still acts; after a broken $B
        // or $M it would be drawn.
        continue;
      } else {
        // The control tests are not run again before drawing, so "$-" prints "-" and "$$" prints
        // "$".
        step_to(q);  // the "$" is dropped
      }
      p = buf + m.cursor;
      if (*p == 0) return kLayoutDrawn;
    }
    // A drawable character.
    CharCell cell = MeasureChar(e, p);
    if (cell.len == 0) return kLayoutDrawn;
    bool two = cell.len == 2;
    // Lead byte 0x81 is the CP932 row with the punctuation, which may stand in the wrap margin.
    bool hanging = two && static_cast<uint8_t>(p[0]) == 0x81;
    // The indent character is held with its lead byte in the low half: 0x82 0xA0 compares as
    // 0xA082. Zero means there is none.
    bool indent =
        two && r->indent_char != 0 && r->indent_char == (static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
    if (!vertical) {
      if (indent) r->line_start = Wrap(int64_t{r->cursor_x} + cell.w);
      // With area_x 0, width 400 and margin 24, a 24-pixel character at 360 ends at 384: past the
      // limit of 376 it wraps, but punctuation has 400 and stays.
      int64_t limit = int64_t{r->area_x} + r->area_width - (hanging ? 0 : r->wrap_margin);
      if (int64_t{r->cursor_x} + cell.w > limit) {
        r->cursor_x = r->line_start;
        r->cursor_y = Wrap(int64_t{r->cursor_y} + cell.h);
        // The window's cursor has moved to the new line, but the message cursor still points at
        // this character.
        if (int64_t{r->cursor_y} + cell.h > int64_t{r->area_y} + r->area_height) return kLayoutPageFull;
      }
      DrawChar(e, win, p, r->cursor_x, r->cursor_y, refresh);
      step_to(p + cell.len);
      r->cursor_x = Wrap(int64_t{r->cursor_x} + cell.w);
    } else {
      // Other characters advance by the reference cell, which keeps an even pitch in the column
      // whatever their own height.
      CharCell use = hanging ? cell : MeasureChar(e, kColumnRef);
      if (indent) r->line_start = Wrap(int64_t{r->cursor_y} + cell.h);
      int64_t limit = int64_t{r->area_y} + r->area_height - (hanging ? 0 : r->wrap_margin);
      if (int64_t{r->cursor_y} + use.h > limit) {
        r->cursor_y = r->line_start;
        r->cursor_x = Wrap(int64_t{r->cursor_x} - use.w);
        if (int64_t{r->cursor_x} - use.w < int64_t{r->area_x} - r->area_width) return kLayoutPageFull;
      }
      DrawChar(e, win, p, r->cursor_x, r->cursor_y, refresh);
      step_to(p + cell.len);
      r->cursor_y = Wrap(int64_t{r->cursor_y} + use.h);
    }
    return kLayoutDrawn;
  }
}
