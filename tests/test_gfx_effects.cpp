// The screen effects of extend00 as a script sees them: each transition
// family's final picture, how many ticks the script waits, the early end on
// a key; the status panel of extend01 drawing its gauges; the layered
// effects' blends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/blend_tables.h"
#include "graphics/blit.h"
#include "graphics/effects.h"
#include "graphics/palette.h"
#include "graphics/status_panel.h"
#include "graphics/window_table.h"
#include "platform/vk.h"
#include "runtime/run_modes.h"
#include "script_harness.h"

namespace {

constexpr int kW = 64, kH = 48;

struct EffectRunFixture : ScriptRun {
  // Window 0 is kW x kH (the effect area); 1 is A, 2 is B (four layers
  // high), both 24-bit memory surfaces; the script starts on the first step.
  bool Start(const std::string& body) {
    if (!Load("extend00._effect_init\n" + body + "let v[1], 1\n")) return false;
    host.KillTimer(100);  // ticks come from Steps only; Finish dispatches input
    InitWindowTable(e);
    InitPalette(e);
    ResetBlitState(e);
    SetRunModeHandler(e, RunModeId::kEffect, RunModeEffect);
    if (CreateMainSurface(e, kW, kH) != 1) return false;
    if (!Make(1, kW, kH) || !Make(2, kW, 4 * kH)) return false;
    Noise(1, 1);
    Noise(2, 2);
    return true;
  }
  bool Make(int n, int32_t w, int32_t h) {
    return create_window(e, n, 0, 0, 0, 0, w, h, 0, 0) && CreateDIB(e, n, e.graphics.palette.current, 24);
  }
  Surface& S(int n) { return *e.graphics.windows[n].surface; }
  uint8_t* Px(int n, int x, int y) { return S(n).pixels.get() + static_cast<size_t>(y) * S(n).stride + 3 * x; }
  void Noise(int n, uint32_t seed) {
    Surface& s = S(n);
    for (size_t i = 0; i < s.size; ++i) {
      seed = seed * 1103515245u + 12345u;
      s.pixels[i] = static_cast<uint8_t>(seed >> 16);
    }
  }
  // Rows 0..h-1 of window a against rows `from`.. of window b, the area's width.
  bool SameArea(int a, int b, int from = 0) {
    for (int y = 0; y < kH; ++y)
      if (std::memcmp(Px(a, 0, y), Px(b, 0, from + y), 3 * kW) != 0) return false;
    return true;
  }
  // Steps until the script has passed the effect; the count, or -1.
  int TicksUntilDone(int limit = 400) {
    for (int n = 1; n <= limit; ++n) {
      Steps(1);
      if (Var(1) == 1) return n;
    }
    return -1;
  }
  void Key() {
    HostEvent ev;
    ev.kind = HostEventKind::kKeyDown;
    ev.code = kVkReturn;
    host.InjectEvent(ev);
    Finish();
  }
};

// Ticks of 16 ms: the script goes on at the first tick at or after the last
// step's period has run out (the command itself runs on tick 1).
TEST(Effects, EachFamilyEndsOnBWithItsDuration) {
  struct Case {
    int type;
    int ms;  // the blocking loop's length
  } cases[] = {
      {1, 400}, {2, 400}, {3, 400}, {4, 400},   {5, 960},  {6, 400},
      {7, 800}, {8, 360}, {9, 640}, {10, 1200}, {11, 840}, {13, 1200},
  };
  for (const Case& c : cases) {
    EffectRunFixture f;
    ASSERT_TRUE(f.Start("extend00._effect_transition " + std::to_string(c.type) + ", 1, 2\n")) << f.error;
    const int ticks = f.TicksUntilDone();
    EXPECT_EQ(ticks, 1 + (c.ms + 15) / 16) << c.type;
    EXPECT_TRUE(f.SameArea(1, 2)) << c.type;
    EXPECT_EQ(f.BoxCount(), 0u) << c.type;
  }
}

TEST(Effects, ImmediateTypesAndTheDrop) {
  for (int type : {0, 15, 100, -3}) {
    EffectRunFixture f;
    ASSERT_TRUE(f.Start("extend00._effect_transition " + std::to_string(type) + ", 1, 2\n")) << f.error;
    EXPECT_EQ(f.TicksUntilDone(), 1) << type;
    EXPECT_TRUE(f.SameArea(1, 2)) << type;
  }
  // Type 12: black, B's second picture dropped in from y 40, then whole;
  // the second frame ends it, no final copy.
  EffectRunFixture f;
  ASSERT_TRUE(f.Start("extend00._effect_transition 12, 1, 2\n")) << f.error;
  f.Steps(1);
  EXPECT_EQ(f.Var(1), 0);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(*f.Px(1, 5, y), 0) << y;
  EXPECT_EQ(std::memcmp(f.Px(1, 0, 40), f.Px(2, 0, kH), 3 * kW), 0);
  EXPECT_EQ(f.TicksUntilDone(), 1);
  EXPECT_TRUE(f.SameArea(1, 2, kH));
}

TEST(Effects, AKeyEndsTheWipeAtOnceWithTheFullPicture) {
  for (int type : {1, 5, 101, 14}) {
    EffectRunFixture f;
    ASSERT_TRUE(f.Start("extend00._effect_transition " + std::to_string(type) + ", 1, 2\n")) << f.error;
    f.Steps(4);
    ASSERT_EQ(f.Var(1), 0) << type;
    f.Key();
    const int ticks = f.TicksUntilDone();
    if (type == 14) {
      // The key cuts the scroll down and the pause; the scroll back runs.
      EXPECT_GT(ticks, 20) << type;
      EXPECT_LT(ticks, 40) << type;
    } else {
      EXPECT_EQ(ticks, 1) << type;
    }
    if (type != 101) {
      EXPECT_TRUE(f.SameArea(1, 2)) << type;
    }
  }
}

TEST(Effects, ScrollShowsBThroughAAndEndsOnItsLastRows) {
  EffectRunFixture f;
  // B's rows 0..191 over A's 48: (192 - 48) / 16 = 9 steps after the first,
  // 40 ms each.
  ASSERT_TRUE(f.Start("extend00._effect_scroll 1, 2, 40, 16, 192\n")) << f.error;
  EXPECT_EQ(f.TicksUntilDone(), 1 + 400 / 16);
  EXPECT_TRUE(f.SameArea(1, 2, 192 - kH));
  // Backwards with a step of 0 (one view) and a period above 16 bits.
  EffectRunFixture g;
  ASSERT_TRUE(g.Start("extend00._effect_scroll 1, 2, 0x10020, 0, 96\n")) << g.error;
  EXPECT_EQ(g.TicksUntilDone(), 1 + (32 + 15) / 16);
  EXPECT_TRUE(g.SameArea(1, 2, 0));
}

// Layer pictures: 1 before, 2 after, 3 a mask of 0 and 255 only, so that
// the final blends give after where the mask is 0 and before elsewhere (111
// has moved its gradient past the area: after everywhere; 109 and the
// numbers without drawing end on layer 0).
TEST(Effects, LayeredEffectsEndOnTheMaskedPicture) {
  struct Case {
    int type;
    int ms;
    int expect_layer;  // -1: the masked mix of 1 and 2
  } cases[] = {{101, 800, -1}, {102, 800, -1}, {106, 640, -1}, {107, 20, -1}, {108, 640, -1},
               {109, 360, 0},  {111, 920, 2},  {110, 0, 0},    {150, 0, 0}};
  for (const Case& c : cases) {
    EffectRunFixture f;
    ASSERT_TRUE(f.Start("extend00._effect_transition " + std::to_string(c.type) + ", 1, 2\n")) << f.error;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* m = f.Px(2, x, 3 * kH + y);
        m[0] = m[1] = m[2] = (x + y) % 3 ? 255 : 0;
      }
    EXPECT_EQ(f.TicksUntilDone(), 1 + (c.ms + 15) / 16) << c.type;
    bool same = true;
    for (int y = 0; y < kH && same; ++y)
      for (int x = 0; x < kW && same; ++x) {
        const int layer = c.expect_layer >= 0 ? c.expect_layer : (x + y) % 3 ? 1 : 2;
        same = std::memcmp(f.Px(1, x, y), f.Px(2, x, layer * kH + y), 3) == 0;
      }
    EXPECT_TRUE(same) << c.type;
  }
}

// An intermediate mask value moves the pixel towards the after-picture with
// each of the final blends: twice for 103, three times for 101.
TEST(Effects, FinalBlendsRepeatOnTheirResult) {
  for (int type : {103, 101}) {
    EffectRunFixture f;
    ASSERT_TRUE(f.Start("extend00._effect_transition " + std::to_string(type) + ", 1, 2\n")) << f.error;
    std::memset(f.Px(2, 0, 3 * kH), 128, static_cast<size_t>(f.S(2).stride) * kH);
    const uint8_t before = *f.Px(type == 103 ? 1 : 2, 7, type == 103 ? 5 : kH + 5);
    const uint8_t after = *f.Px(2, 7, 2 * kH + 5);
    ASSERT_GT(f.TicksUntilDone(), 1);
    // The steps of 103 blend each row once on A's own picture.
    int times = type == 103 ? 3 : 4;
    uint8_t want = before;
    for (int i = 0; i < times; ++i) want = Blend(after, want, 128);
    EXPECT_EQ(*f.Px(1, 7, 5), want) << type;
  }
}

TEST(Effects, UndefinedSubCommandsWarnAndSkip) {
  struct Case {
    uint16_t op;
    const char* text;
  } cases[] = {{0x300, "未定義命令です extend00"}, {0x301, "未定義命令です extend01"}};
  for (const Case& c : cases) {
    ScriptRun r;
    ScriptBytes s;
    s.Ins(c.op, {99, 1, 2, 3}).Ins(0x200, Cat({Expr({V(1)}), Expr({C(5)})})).EndOfText();
    ASSERT_TRUE(r.LoadBytes(s.b));
    r.Steps(1);
    EXPECT_EQ(r.Var(1), 5);
    ASSERT_EQ(r.BoxCount(), 1u);
    EXPECT_EQ(r.BoxText(0).rfind(c.text, 0), 0u) << r.BoxText(0);
  }
}

// ---- the status panel --------------------------------------------------------

struct PanelFixture : EffectRunFixture {
  uint32_t Colour(int n, int x, int y) {
    const uint8_t* p = Px(n, x, y);
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  void Fill(int n, int x0, int w, uint32_t c) {
    Surface& s = S(n);
    for (int y = 0; y < s.height; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        uint8_t* p = Px(n, x, y);
        p[0] = static_cast<uint8_t>(c);
        p[1] = static_cast<uint8_t>(c >> 8);
        p[2] = static_cast<uint8_t>(c >> 16);
      }
  }
  bool StartPanel(const std::string& body) {
    if (!Start(body)) return false;
    if (!Make(3, 130, 480) || !Make(kPanelBackground, 130, 480) || !Make(kPanelGauge, 34, 300)) return false;
    Fill(3, 0, 130, 0);
    Fill(kPanelBackground, 0, 130, 0x111111);
    Fill(kPanelGauge, 0, 17, 0xaa0000);
    Fill(kPanelGauge, 17, 17, 0x00bb00);
    return true;
  }
};

TEST(StatusPanel, GaugeBarsAndTheSplitMark) {
  PanelFixture f;
  ASSERT_TRUE(
      f.StartPanel("extend01._panel_stop 0\n"
                   "extend01._panel_window 3\n"
                   "extend01._panel_gauge_b 50\n"
                   "extend01._panel_step 0\n"
                   "extend01._panel_get_gauge_b v[2]\n"
                   "extend01._panel_get_gauge_b_raw v[3]\n"))
      << f.error;
  f.Steps(1);
  ASSERT_EQ(f.Var(1), 1);
  EXPECT_EQ(f.Var(2), 50);
  EXPECT_EQ(f.Var(3), 150);
  // 150 rows up from 438 at x 38..54 from the gauge art's column 0; the
  // background everywhere else of the panel's column.
  EXPECT_EQ(f.Colour(3, 38, 288), 0xaa0000u);
  EXPECT_EQ(f.Colour(3, 54, 437), 0xaa0000u);
  EXPECT_EQ(f.Colour(3, 38, 287), 0x111111u);
  EXPECT_EQ(f.Colour(3, 37, 300), 0x111111u);
  EXPECT_EQ(f.Colour(3, 55, 300), 0x111111u);
  EXPECT_EQ(f.Colour(3, 38, 438), 0x111111u);
  EXPECT_EQ(f.Colour(3, 38, 87), 0u);  // above the panel's rectangle

  // A split mark at 20 (60 rows): the upper 90 rows from column 17.
  f.e.graphics.panel.split = 60;
  PanelUpdate(f.e, false);
  EXPECT_EQ(f.Colour(3, 38, 288), 0x00bb00u);
  EXPECT_EQ(f.Colour(3, 38, 377), 0x00bb00u);
  EXPECT_EQ(f.Colour(3, 38, 378), 0xaa0000u);
  EXPECT_EQ(f.Colour(3, 38, 437), 0xaa0000u);
}

TEST(StatusPanel, GaugeMovesByEighthsBetweenThreeAndTwelve) {
  PanelFixture f;
  ASSERT_TRUE(
      f.StartPanel("extend01._panel_stop 0\n"
                   "extend01._panel_window 3\n"
                   "extend01._panel_gauge_a_to 100\n"
                   "extend01._panel_run 1\n"
                   "extend01._panel_get_run v[2]\n"))
      << f.error;
  f.Steps(1);
  EXPECT_EQ(f.Var(2), 1);
  std::vector<int32_t> seen;
  for (int i = 0; i < 60 && f.e.graphics.panel.gauge_a != 300; ++i) {
    ASSERT_TRUE(PanelTick(f.e));
    seen.push_back(f.e.graphics.panel.gauge_a);
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], 12);
  EXPECT_EQ(seen.back(), 300);
  for (size_t i = 1; i < seen.size(); ++i) {
    const int32_t left = 300 - seen[i - 1], step = seen[i] - seen[i - 1];
    EXPECT_EQ(step, std::min(left, std::clamp(left / 8, 3, 12))) << i;
  }
  // Paused, the tick changes nothing.
  f.e.graphics.panel.gauge_a_to = 0;
  f.e.graphics.panel.pause = 1;
  ASSERT_TRUE(PanelTick(f.e));
  EXPECT_EQ(f.e.graphics.panel.gauge_a, 300);
}

TEST(StatusPanel, ClampsOfBeatAndFace) {
  struct Case {
    const char* line;
    int32_t beat, face;
  } cases[] = {
      {"extend01._panel_beat 31\nextend01._panel_face 0\n", 15, 0},
      {"extend01._panel_beat -4\nextend01._panel_face 1\n", 0, 1},
      {"extend01._panel_beat 9\nextend01._panel_face 10\n", 4, 1},
      {"extend01._panel_beat 30\nextend01._panel_face 80\n", 15, 8},
      {"extend01._panel_beat 1\nextend01._panel_face 200\n", 0, 8},
      {"extend01._panel_beat 2\nextend01._panel_face -7\n", 1, 0},
  };
  for (const Case& c : cases) {
    PanelFixture f;
    ASSERT_TRUE(f.StartPanel(c.line)) << f.error;
    f.Steps(1);
    EXPECT_EQ(f.e.graphics.panel.beat, c.beat) << c.line;
    EXPECT_EQ(f.e.graphics.panel.face, c.face) << c.line;
  }
  EXPECT_EQ(PanelPulseFrame(7, 2), 968);
  EXPECT_EQ(PanelPulseFrame(9, 6), 792);
  EXPECT_EQ(PanelPulseFrame(15, 4), 0);
}

}  // namespace
