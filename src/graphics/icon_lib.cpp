/*
 * Keeps one block of 32-bit words and reads it in two ways: as programs of records closed by a -1
 * word, and as lists of four-word rectangles closed by a left edge of -1. An icon option of the
 * selection holds word indexes into that block, one for each of its three images and one for its
 * rectangle list. Indexes come from data, so they are checked against the block's whole words
 * before they are used.
 */
#include "graphics/icon_lib.h"

#include <new>

#include "graphics/anime.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

namespace {

// The flag is shared by every kind of program error, and ReleaseIcons leaves it set, so replacing
// the block does not bring the message back.
void LogOnce(Engine& e, const char* what, int64_t at) {
  IconState& ic = e.graphics.icons;
  if (!ic.bad_program_logged) LogWrite(e.log, LogLevel::kWarn, "icon library: word %lld: %s", (long long)at, what);
  ic.bad_program_logged = true;
}

const SelectOption* IconOption(const Engine& e, int32_t option) {
  const SelectState& sel = e.text.select;
  if (option < 0 || option >= kSelectOptions) return nullptr;
  const SelectOption& o = sel.options[option];
  return o.x == kSelectIconX ? &o : nullptr;
}

}  // namespace

int IconAlloc(Engine& e, int32_t size) {
  // The old block goes before the new one is requested, so the two are not held together and a
  // cancelled allocation leaves no block.
  ReleaseIcons(e);
  if (size == 0) return 1;
  IconState& ic = e.graphics.icons;
  for (;;) {
    // A negative size goes straight to the box, and Retry only shows it again.
    if (size > 0) {
      // One word more than whole words so that a size that is not a multiple
      // of 4 still owns all of its bytes; only whole words are addressed.
      ic.data.reset(new (std::nothrow) int32_t[static_cast<size_t>(size) / 4 + 1]());
      if (ic.data) {
        ic.bytes = static_cast<uint32_t>(size);
        return 1;
      }
    }
    if (ErrorBox(e, "メモリーが確保できません", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) return 0;
  }
}

void ReleaseIcons(Engine& e) {
  IconState& ic = e.graphics.icons;
  ic.data.reset();
  ic.bytes = 0;
}

// A block of 10 bytes gives 2 words; the last 2 bytes cannot be addressed.
int64_t IconWords(const IconState& ic) { return ic.data ? ic.bytes / 4 : 0; }

bool IconRangeFits(const IconState& ic, int64_t index, int64_t count) {
  return index >= 0 && count >= 0 && index + count <= IconWords(ic);
}

int32_t RunIconProgram(Engine& e, int32_t start) {
  const IconState& ic = e.graphics.icons;
  const int64_t words = IconWords(ic);
  int32_t result = 0;
  // Every record moves on by its length, so a program always ends.
  for (int64_t at = start;;) {
    // Reaching the exact end also counts as outside: a program must have its own -1 word.
    if (at < 0 || at >= words) {
      LogOnce(e, "the program runs outside the icon data", at);
      return result;
    }
    if (ic.data[at] == -1) return result;
    RecordResult r = RunRecord(e, ic.data.get() + at, words - at);
    if (r.end != RecordEnd::kNext) {
      // Waits and jumps mean nothing outside an animation slot.
      LogOnce(e, r.end == RecordEnd::kBad ? "a record runs past the icon data" : "a wait or jump ends the program", at);
      return result;
    }
    result = r.value;
    at += r.words;
  }
}

bool IconListHit(const IconState& ic, int32_t start, int32_t x, int32_t y) {
  const int64_t words = IconWords(ic);
  for (int64_t at = start; at >= 0 && at < words; at += 4) {
    const int32_t* r = ic.data.get() + at;
    // The -1 test comes first in reading order, but a rectangle cut off by the block's end
    // finishes the list in the same way.
    if (r[0] == -1 || at + 4 > words) return false;
    // 64-bit edges keep left + width from overflowing. Right and bottom are exclusive: left 10
    // with width 5 covers 10 to 14.
    const int64_t left = r[0], top = r[1];
    if (x >= left && x < left + r[2] && y >= top && y < top + r[3]) return true;
  }
  return false;
}

void DrawIconOption(Engine& e, int32_t option, int32_t image) {
  const SelectOption* o = IconOption(e, option);
  if (!o) return;
  RunIconProgram(e, image == 0 ? o->normal_x : image == 1 ? o->high_x : o->press_x);
}

bool IconOptionHit(Engine& e, int32_t option, int32_t x, int32_t y) {
  const SelectOption* o = IconOption(e, option);
  return o && IconListHit(e.graphics.icons, o->y, x, y);
}

bool IconOptionFirstRect(Engine& e, int32_t option, int32_t rect[4]) {
  const SelectOption* o = IconOption(e, option);
  const IconState& ic = e.graphics.icons;
  // On false the caller's rect is left untouched.
  if (!o || !IconRangeFits(ic, o->y, 4) || ic.data[o->y] == -1) return false;
  for (int i = 0; i < 4; ++i) rect[i] = ic.data[o->y + i];
  return true;
}
