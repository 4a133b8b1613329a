// The status panel is composed in its target window without refreshing each
// copy and shown once at the end; only the face's copies refresh as they
// go. The blends need 24-bit windows: a part whose windows are not is left
// out (logged once) rather than warning on every tick.
#include "graphics/status_panel.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "platform/logger.h"
#include "runtime/engine.h"

namespace {

// Rows from which heights are subtracted: a larger marker, gauge_a or gauge_b draws its part
// higher up the panel.
constexpr int32_t kMarkerBase = 426, kIndicatorBase = 425, kGaugeBase = 438;

// A missing window or one without pixels fails silently; only a wrong depth is logged. The parts
// share one flag, so after the first message the others stay quiet too.
bool Is24(Engine& e, StatusPanel& p, std::initializer_list<int> wins) {
  for (int w : wins) {
    const Surface* s = WinSurface(e, w);
    if (!s || !s->pixels) return false;
    if (s->depth != 24) {
      if (!p.depth_logged) LogWrite(e.log, LogLevel::kWarn, "status panel: window %d is not 24-bit; left out", w);
      p.depth_logged = true;
      return false;
    }
  }
  return true;
}

void Copy(Engine& e, int src, Rect r, int dst, int32_t x, int32_t y, Refresh refresh = Refresh::kNo) {
  const Surface* s = WinSurface(e, src);
  const Surface* d = WinSurface(e, dst);
  // A 24-bit picture cannot go into an 8-bit window; left out without the
  // copy's box on every tick.
  if (r.w <= 0 || r.h <= 0 || !s || !d || (s->depth == 24 && d->depth == 8)) return;
  CopyRect(e, 0, -1, ColourForm::kIndex, {src, r}, {dst, x, y}, refresh);
}

// A w x h frame of an art window (its mask `mask_dy` rows below) over T.
void Overlay(Engine& e, StatusPanel& p, int art, int32_t fx, int32_t mask_dy, int32_t w, int32_t h, int32_t x,
             int32_t y) {
  const int t = p.window;
  if (!Is24(e, p, {art, t})) return;
  MaskBlend(e, {t, {x, y, w, h}}, {art, fx, 0}, {art, fx, mask_dy}, {t, x, y}, Refresh::kNo);
}

// Towards the target by an eighth of the distance, at least 3 and at most
// 12, never past it.
void StepGauge(int32_t& current, int32_t target) {
  const int64_t d = int64_t{target} - current;
  if (d == 0) return;
  // A distance of 100 moves 12, 40 moves 5, and 2 moves 2, because the minimum step of 3 is cut to
  // the distance left. The 64-bit distance keeps extreme values from overflowing.
  const int64_t m = std::min<int64_t>(std::clamp<int64_t>(std::llabs(d) / 8, 3, 12), std::llabs(d));
  current = static_cast<int32_t>(current + (d > 0 ? m : -m));
}

void GaugeB(Engine& e, StatusPanel& p) {
  const int32_t o = std::clamp(p.gauge_b, 0, 300), m = p.split;
  const int t = p.window;
  // The art is 300 rows high and anchored at its bottom. For o = 200 and m = 50, 150 rows from the
  // column at x 17 go to y 238, and the lowest 50 from the column at x 0 go to y 388. A split
  // outside 0..o-1 uses the x 0 column for the full height.
  if (m < 0 || m >= o) {
    Copy(e, kPanelGauge, {0, 300 - o, 17, o}, t, 38, kGaugeBase - o);
  } else {
    Copy(e, kPanelGauge, {17, 300 - o, 17, o - m}, t, 38, kGaugeBase - o);
    Copy(e, kPanelGauge, {0, 300 - m, 17, m}, t, 38, kGaugeBase - m);
  }
}

void Pulse(Engine& e, StatusPanel& p, bool advance) {
  const int32_t s = std::clamp(p.beat, 0, 15);
  const int32_t phases = PanelPulsePhases(s);
  // The phase count depends on the beat, so a phase of 7 kept from an 8-phase beat must restart
  // when the beat changes to a 6-phase one.
  if (p.beat_phase < 0 || p.beat_phase >= phases) p.beat_phase = 0;
  Overlay(e, p, kPanelPulse, PanelPulseFrame(s, p.beat_phase), 80, 88, 80, 3, 400);
  if (advance) p.beat_phase = (p.beat_phase + 1) % phases;
}

void Flash(Engine& e, StatusPanel& p, bool advance) {
  if (p.flash < 1 || p.flash > 3) return;
  // The level drops before drawing, so a flash that reaches 0 on this tick ends without being
  // shown again.
  if (advance) p.flash_level -= p.flash_decay[p.flash - 1];
  if (p.flash_level < 1) {
    p.flash = 0;
    return;
  }
  const int t = p.window;
  if (!Is24(e, p, {kPanelFlash, t})) return;
  const int32_t fx = 77 * (p.flash - 1);
  // The three flash cells are 77 wide, so x 231 is the cell after them. It holds the blended
  // picture, which the next step mixes into the panel by level.
  MaskBlend(e, {t, {8, 420, 77, 33}}, {kPanelFlash, fx, 0}, {kPanelFlash, fx, 33}, {kPanelFlash, 231, 0}, Refresh::kNo);
  // Repeats the level in three bytes, so 128 gives 0x808080. The cap at 255 keeps it within 24
  // bits, and the test above has ruled out levels below 1.
  const uint32_t level = static_cast<uint32_t>(std::min(p.flash_level, 255));
  BlendCopy(e, level * 0x010101u, {t, {8, 420, 77, 33}}, {kPanelFlash, 231, 0}, {t, 8, 420}, Refresh::kNo);
}

void Indicator(Engine& e, StatusPanel& p, bool advance) {
  static constexpr int32_t kFrame[14] = {0, 77, 154, 231, 308, 385, 462, 539, 462, 385, 308, 231, 154, 77};
  const int32_t n = p.indicator;
  const bool counting = n >= 1 && n <= 13;
  Overlay(e, p, kPanelIndicator, counting ? kFrame[n] : 0, 25, 77, 25, 10, kIndicatorBase - p.gauge_a);
  // After 13 comes 14, which no longer counts: it shows frame 0 and leads back to 1, for a cycle
  // of 14 ticks.
  if (advance) p.indicator = counting ? n + 1 : 1;
}

void Marker(Engine& e, StatusPanel& p, bool advance) {
  if (p.marker <= 0) return;
  struct Frame {
    int32_t fx, w, x;
  };
  static constexpr Frame kStates[12] = {{49, 20, 0},   {98, 40, 0},   {147, 60, 0},  {207, 69, 10},
                                        {0, 69, 30},   {69, 69, 50},  {0, 69, 50},   {69, 69, 50},
                                        {138, 69, 50}, {207, 69, 50}, {138, 69, 50}, {69, 69, 50}};
  const int32_t n = p.marker_state;
  // States 0 to 5 run once. State 11 then leads to 12, which is drawn like 6 and continues at 7,
  // so the marker loops over six frames.
  const bool hold = n < 0 || n == 6 || n > 11;  // (0, 69) at 50, then state 7
  const Frame f = hold ? kStates[6] : kStates[n];
  Overlay(e, p, kPanelMarker, f.fx, 23, f.w, 23, f.x, kMarkerBase - p.marker);
  if (advance) p.marker_state = hold ? 7 : n + 1;
}

void Face(Engine& e, StatusPanel& p, bool advance) {
  // From level 1 on, a face takes 254 columns: a 94-wide part and four 40-wide strips. Levels 7
  // and 8 share the same art.
  static constexpr int32_t kBase[9] = {0, 134, 388, 642, 896, 1150, 1404, 1658, 1658};
  const int t = p.window;
  const int32_t level = std::clamp(p.face, 0, 8);
  if (level == 0) {
    // The level 0 face is copied once and then left alone until the phase returns to 0 or a redraw
    // without advance asks for it.
    if (p.face_phase == 0 || !advance) Copy(e, kPanelFace, {0, 0, 134, 87}, t, 0, 0, Refresh::kYes);
    if (advance) p.face_phase = 1;
    return;
  }
  const int32_t u = kBase[level];
  int32_t phase = p.face_phase >= 0 && p.face_phase <= 3 ? p.face_phase : 0;
  auto whole = [&] {
    Copy(e, kPanelFace, {u, 0, 94, 87}, t, 0, 0, Refresh::kYes);
    Copy(e, kPanelFace, {u + 214, 0, 40, 87}, t, 94, 0, Refresh::kYes);
  };
  if (phase == 0 || (level == 2 && phase == 3 && !advance)) {
    whole();
    if (advance) p.face_phase = 1;
    return;
  }
  // At level 2 the third phase draws nothing, so the strip from phase 2 stays for another tick.
  if (level == 2 && phase == 3) {
    p.face_phase = 1;
    return;
  }
  if (!advance) Copy(e, kPanelFace, {u, 0, 94, 87}, t, 0, 0, Refresh::kYes);
  // Only the strip changes between phases: level 3 in phase 2 reads from 642 + 134 + 40 = 816.
  Copy(e, kPanelFace, {u + 134 + 40 * (phase - 1), 0, 40, 87}, t, 94, 0, Refresh::kYes);
  if (advance) p.face_phase = phase == 3 ? 1 : phase + 1;
}

}  // namespace

int PanelPulsePhases(int speed) {
  if (speed <= 7) return 4;
  if (speed <= 11) return 8;
  return 6;
}

int PanelPulseFrame(int speed, int phase) {
  static constexpr int32_t kTriples[4][3] = {{1056, 880, 968}, {968, 792, 880}, {880, 704, 792}, {792, 616, 704}};
  static constexpr int32_t kSixes[4][6] = {{704, 616, 528, 440, 352, 440},
                                           {792, 616, 440, 352, 264, 352},
                                           {704, 528, 352, 264, 176, 264},
                                           {616, 440, 264, 176, 0, 88}};
  const int s = std::clamp(speed, 0, 15);
  if (s <= 7) {
    // Each speed step above 1 moves all four frames 88 columns, one frame width, to the left;
    // speeds 0 and 1 look the same.
    const int32_t low = 88 * std::max(s - 1, 0);
    static constexpr int32_t kFour[4] = {1672, 1584, 1496, 1584};
    return kFour[phase & 3] - low;
  }
  if (s <= 11) {
    const int32_t* t = kTriples[s - 8];
    // The order is t[0], t[2], t[1], t[2], so the eight phases run through it twice.
    return phase & 1 ? t[2] : (phase & 2) ? t[1] : t[0];
  }
  return kSixes[s - 12][std::clamp(phase, 0, 5)];
}

void PanelUpdate(Engine& e, bool advance) {
  StatusPanel& p = e.graphics.panel;
  const int t = p.window;
  if (!WinSurface(e, t)) return;
  StepGauge(p.gauge_b, p.gauge_b_to);
  // Restoring the background wipes the last frame's parts, so it must come before anything is
  // drawn over it. The marker can reach x 119, beyond this 92-wide area, so its extra 27 columns
  // are restored separately below.
  Copy(e, kPanelBackground, {0, 88, 92, 392}, t, 0, 88);
  GaugeB(e, p);
  if (p.marker > 0) Copy(e, kPanelBackground, {92, kMarkerBase - p.marker, 27, 23}, t, 92, kMarkerBase - p.marker);
  Pulse(e, p, advance);
  Flash(e, p, advance);
  // gauge_a must step before Indicator, which takes its height from it. Both gauges step on each
  // update, while advance governs the animation phases.
  StepGauge(p.gauge_a, p.gauge_a_to);
  Indicator(e, p, advance);
  Marker(e, p, advance);
  const SubWin* w = Win(e, t);
  if (w && w->type == 1 && (t == kMainWindow || IsRealWindow(*w))) {
    ZoomBlt(e, {t, {0, 88, 92, 392}}, {t, 0, 88});
    if (p.marker > 0) ZoomBlt(e, {t, {92, kMarkerBase - p.marker, 27, 23}}, {t, 92, kMarkerBase - p.marker});
  }
  Face(e, p, advance);
}

bool PanelTick(Engine& e) {
  const StatusPanel& p = e.graphics.panel;
  if (p.run && p.pause == 0) PanelUpdate(e, true);
  return true;
}
