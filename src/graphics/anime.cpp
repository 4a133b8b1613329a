/*
 * Runs small drawing programs stored as 32-bit words in the animation slots. AnimeTick moves the
 * shared phase on and gives a turn to each visited slot that is running, admitted by its mask and
 * not waiting. RunSlot then hands the words at the slot's cursor to RunRecord and acts on the
 * RecordEnd it gets back, until a wait or a stop. RunRecord touches no slot: it makes one drawing
 * call, or reports a stop, wait or jump for its caller to apply. The cursor stays in the slot
 * between turns, so a program goes on where it left off.
 */
#include "graphics/anime.h"

#include "graphics/blit.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "platform/logger.h"
#include "runtime/engine.h"

namespace {

// Words of the records -1 .. -46, by -code - 1.
constexpr int8_t kRecordWords[46] = {1,  2,  2,  11, 11, 8,  8,  11, 11, 8,  8,  3,  10, 10, 12, 12,
                                     11, 11, 13, 13, 12, 12, 14, 14, 15, 15, 17, 17, 12, 12, 13, 13,
                                     15, 15, 15, 15, 16, 16, 15, 15, 11, 11, 12, 12, 9,  9};
// The sprite number itself and its four operands.
constexpr int32_t kSpriteWords = 5;
constexpr int32_t kLastCode = -46;

// A turn that runs this many records without a wait has looped: it ends
// there instead of holding the engine forever.
constexpr int kTurnRecordLimit = 4 * kAnimeWords;

// Three words blue, green, red as one levels value (red in the low byte).
uint32_t Bgr(const int32_t* w) {
  return (static_cast<uint32_t>(w[2]) & 0xff) | (static_cast<uint32_t>(w[1]) & 0xff) << 8 |
         (static_cast<uint32_t>(w[0]) & 0xff) << 16;
}

// Leaves wait_ticks as it is: a slot stopped in the middle of a wait and set running again by its
// state alone first sits out the rest.
void Rewind(AnimeSlot& s) {
  s.state = 0;
  s.cursor = 0;
}

// The flags belong to AnimeState, not to a slot, so only the first slot to fail is named.
void LogOnce(Engine& e, bool& flag, const char* what, int slot) {
  if (!flag) LogWrite(e.log, LogLevel::kWarn, "animation: slot %d: %s", slot, what);
  flag = true;
}

// Runs one slot's turn: records from its cursor until a wait or a stop.
void RunSlot(Engine& e, int n) {
  AnimeState& a = e.graphics.anime;
  AnimeSlot& s = a.slots[n];
  for (int done = 0;; ++done) {
    // State and cursor are kept here, so the slot carries on from this point on its next admitted
    // tick.
    if (done == kTurnRecordLimit) {
      LogOnce(e, a.runaway_logged, "records loop without a wait; the turn ends", n);
      return;
    }
    // Checked before each record, since a jump or the _anime command can put any value in the
    // cursor, and a program without a stop can run off the end.
    if (s.cursor < 0 || s.cursor >= kAnimeWords) {
      LogOnce(e, a.bad_record_logged, "the program runs outside its data; stopped", n);
      Rewind(s);
      return;
    }
    RecordResult r = RunRecord(e, s.data + s.cursor, kAnimeWords - s.cursor);
    switch (r.end) {
      case RecordEnd::kNext:
        s.cursor += r.words;
        break;
      case RecordEnd::kStop:
        Rewind(s);
        return;
      case RecordEnd::kWait:
        // The cursor moves past the wait first, so the next turn starts with the record after it.
        // A wait of 0 still ends this turn.
        s.wait_ticks = r.value;
        s.cursor += r.words;
        return;
      case RecordEnd::kJump:
        s.cursor = r.value;  // checked when it is read
        break;
      case RecordEnd::kBad:
        LogOnce(e, a.bad_record_logged, "a record runs past the end of the data; stopped", n);
        Rewind(s);
        return;
    }
  }
}

}  // namespace

RecordResult RunRecord(Engine& e, const int32_t* w, int64_t avail) {
  RecordResult r;
  if (avail < 1) return {RecordEnd::kBad, 0, 0};
  const int32_t c = w[0];
  // Code -4 reads entry 3, 11 words. A code of 0 or more, or below -46, is a sprite number and has
  // no entry in the table.
  r.words = c >= 0 || c < kLastCode ? kSpriteWords : kRecordWords[-c - 1];
  // Nothing is drawn from a record that fits only in part.
  if (avail < r.words) return {RecordEnd::kBad, 0, 0};
  const int32_t* o = w + 1;  // the operands
  // Transitions need a mode to drive them; records run every effect as 0.
  const int plain = 0;
  // Even codes from -8 on (and -14, -16, ...) are the forms without refresh.
  const Refresh ref =
      c == -4 || c == -5 || c == -6 || c == -7 || (c <= -13 && c % 2 != 0) ? Refresh::kYes : Refresh::kNo;
  // Window and corner are adjacent words, but the size is passed separately because other points
  // may stand between them in a record.
  auto rect = [](const int32_t* q, int32_t w, int32_t h) { return WinRect{q[0], {q[1], q[2], w, h}}; };
  auto point = [](const int32_t* q) { return WinPoint{q[0], q[1], q[2]}; };
  // The tone and blend records come with one levels word or three (blue,
  // green, red); p is what follows them.
  const bool three = (c <= -13 && c >= -28 && (-c - 13) % 4 >= 2) || c == -33 || c == -34;
  // For -15, (15 - 13) % 4 is 2, so three words are read and p is o + 3; for -17 the remainder is
  // 0, so one word is read and p is o + 1.
  const uint32_t levels = three ? Bgr(o) : static_cast<uint32_t>(o[0]);
  const int32_t* p = o + (three ? 3 : 1);
  switch (c) {
    case -1:
      r.end = RecordEnd::kStop;
      break;
    case -2:
      r.end = RecordEnd::kWait;
      r.value = o[0];
      break;
    case -3:
      r.end = RecordEnd::kJump;
      r.value = o[0];
      break;
    case -4:
    case -8:
    case -5:
    case -9:
      // o[0] counts in the record's length but is not used as the effect. With effect 0 the copy
      // is drawn at once and returns 0 instead of starting a transition.
      r.value = CopyRect(e, plain, o[1], c == -5 || c == -9 ? ColourForm::kColorref : ColourForm::kIndex,
                         rect(o + 2, o[5], o[6]), point(o + 7), ref);
      break;
    case -6:
    case -10:
    case -7:
    case -11:
      r.value = Cls(e, plain, o[1], c == -7 || c == -11 ? ColourForm::kColorref : ColourForm::kIndex,
                    rect(o + 2, o[5], o[6]), ref);
      break;
    case -12:
      SwapSurfaces(e, o[0], o[1]);
      break;
    case -13:
    case -14:
    case -15:
    case -16:
      ToneCopy(e, levels, rect(p, p[3], p[4]), point(p + 5), ref);
      break;
    case -17:
    case -18:
    case -19:
    case -20:
      ToneUnderKey(e, levels, p[0], rect(p + 1, p[4], p[5]), point(p + 6), ref);
      break;
    case -21:
    case -22:
    case -23:
    case -24:
      ToneKeyCopy(e, levels, p[0], p[1], rect(p + 2, p[5], p[6]), point(p + 7), ref);
      break;
    case -25:
    case -26:
    case -27:
    case -28:
      // The size comes after the second point: p[5] to p[7] are that point, p[8] and p[9] the
      // size, and the last point starts at p[10].
      ToneCompose(e, levels, p[0], p[1], rect(p + 2, p[8], p[9]), point(p + 5), point(p + 10), ref);
      break;
    case -29:
    case -30:
      CmpCopy(e, rect(o, o[6], o[7]), point(o + 3), point(o + 8), ref);
      break;
    case -31:
    case -32:
    case -33:
    case -34:
      BlendCopy(e, levels, rect(p, p[6], p[7]), point(p + 3), point(p + 8), ref);
      break;
    case -35:
    case -36:
      MaskBlend(e, rect(o, o[9], o[10]), point(o + 3), point(o + 6), point(o + 11), ref);
      break;
    case -37:
    case -38:
      MaskBlendChannel(e, o[0], rect(o + 1, o[10], o[11]), point(o + 4), point(o + 7), point(o + 12), ref);
      break;
    case -39:
    case -40:
      MaskMin(e, o[0], rect(o + 1, o[8], o[9]), o[4], point(o + 5), o[10], point(o + 11), ref);
      break;
    case -41:
    case -42:
      MaskMinInPlace(e, o[0], rect(o + 1, o[4], o[5]), o[6], point(o + 7), ref);
      break;
    case -43:
    case -44:
      SelfBlend(e, rect(o, o[6], o[7]), point(o + 3), point(o + 8), ref);
      break;
    case -45:
    case -46:
      SelfBlendInPlace(e, rect(o, o[3], o[4]), point(o + 5), ref);
      break;
    default:  // a sprite number
      PutSprite08(e, c, o[0], o[1], o[2], o[3]);
      break;
  }
  return r;
}

bool AnimeTick(Engine& e) {
  AnimeState& a = e.graphics.anime;
  // Counts down and wraps from 0 to 11. This comes before the enabled test, so the phase keeps
  // moving while animation is off.
  if (--a.phase < 0) a.phase = kAnimePhases - 1;
  if (e.script.general.anime_enabled != 1) return true;
  // Slot 0 always runs first; fewer than one visited slot still visits it.
  int visited = a.slots_run < 1 ? 1 : (a.slots_run > kAnimeSlots ? kAnimeSlots : a.slots_run);
  for (int n = 0; n < visited; ++n) {
    AnimeSlot& s = a.slots[n];
    // Phase 11 tests bit 0x800, phase 0 bit 1.
    if (s.state != 1 || !((static_cast<uint32_t>(s.phase_mask) >> a.phase) & 1)) continue;
    // Only admitted ticks are counted. With a single mask bit a slot is admitted every 12 ticks,
    // so a wait of 3 skips three of them and the program goes on 48 ticks later.
    if (s.wait_ticks > 0) {
      --s.wait_ticks;
      continue;
    }
    RunSlot(e, n);
  }
  return true;
}

void ResetAnime(Engine& e) {
  AnimeState& a = e.graphics.anime;
  AnimeStopAll(e);
  // AnimeTick steps the phase before using it, so the first tick after a reset runs phase 10.
  a.phase = kAnimePhases - 1;
  a.slots_run = kAnimeSlots - 1;
}

// Data and phase mask are kept, so a slot whose mask is 0 still does not run.
void AnimeRestart(Engine& e, int32_t slot) {
  if (slot < 0 || slot >= kAnimeSlots) return;
  AnimeSlot& s = e.graphics.anime.slots[slot];
  s.state = 1;
  s.cursor = 0;
  s.wait_ticks = 0;
}

void AnimeStop(Engine& e, int32_t slot) {
  if (slot >= 0 && slot < kAnimeSlots) Rewind(e.graphics.anime.slots[slot]);
}

// Clears the waits too, which AnimeStop does not. Programs and masks stay in place.
void AnimeStopAll(Engine& e) {
  for (AnimeSlot& s : e.graphics.anime.slots) {
    Rewind(s);
    s.wait_ticks = 0;
  }
}
