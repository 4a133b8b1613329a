// The animation executor on the 12-phase tick, its records and commands.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/anime.h"
#include "graphics/sprites.h"
#include "script_harness.h"
#include "test_gfx_fixture.h"

namespace {

// A fresh engine with a 1 x 1 sprite 0 of colour 5 and an 8-bit window 2.
struct AnimeEngine : GfxEngine {
  AnimeEngine() {
    EXPECT_TRUE(Make(1, 0, 0, 0, 4, 4, 8));
    EXPECT_TRUE(Make(2, 0, 0, 0, 16, 16, 8));
    Cls(e, 0, 5, ColourForm::kIndex, {1, {0, 0, 4, 4}}, Refresh::kNo);
    EXPECT_EQ(SpriteAlloc(e, 256), 1);
    EXPECT_EQ(GetSprite08(e, 1, 0, -1, 0, 0, 1, 1), 1);
    ResetAnime(e);
    e.script.general.anime_enabled = 1;
  }
  void Program(int slot, int32_t mask, std::vector<int32_t> words) {
    AnimeSlot& s = e.graphics.anime.slots[slot];
    std::copy(words.begin(), words.end(), s.data);
    s.phase_mask = mask;
    AnimeRestart(e, slot);
  }
  void Clear() { std::memset(S(2).pixels.get(), 0, S(2).size); }
  // The rightmost x of row 0 that holds the sprite, or -1.
  int Drawn() {
    for (int x = 15; x >= 0; --x)
      if (*Px(2, x, 0) == 5) return x;
    return -1;
  }
};

TEST(Anime, OneStepPerAdmittedPhase) {
  struct Case {
    int32_t mask;
    std::vector<int> positions;  // after each tick
  };
  const Case cases[] = {
      {0xfff, {0, 1, 2, 3, 3, 3}},
      {0x555, {0, 0, 1, 1, 2, 2, 3, 3}},      // phases 10, 8, 6, ...
      {0x249, {-1, 0, 0, 0, 1, 1, 1, 2, 2}},  // phases 9, 6, 3, 0
      {0x800, std::vector<int>(11, -1)},      // phase 11 comes on the 12th tick
  };
  for (const Case& c : cases) {
    AnimeEngine g;
    std::vector<int32_t> p;
    for (int x = 0; x < 4; ++x) p.insert(p.end(), {0, 2, x, 0, 0, -2, 0});
    p.push_back(-1);
    g.Program(0, c.mask, p);
    std::vector<int> got;
    for (size_t i = 0; i < c.positions.size(); ++i) {
      AnimeTick(g.e);
      got.push_back(g.Drawn());
    }
    EXPECT_EQ(got, c.positions) << std::hex << c.mask;
  }
  AnimeEngine g;
  g.Program(0, 0x800, {0, 2, 7, 0, 0, -1});
  for (int i = 0; i < 12; ++i) AnimeTick(g.e);
  EXPECT_EQ(g.Drawn(), 7);
}

TEST(Anime, WaitJumpAndStop) {
  AnimeEngine g;
  g.Program(3, 0xfff, {0, 2, 4, 0, 0, -2, 5, -3, 0});
  std::vector<int> drawn_at;
  for (int t = 1; t <= 14; ++t) {
    g.Clear();
    AnimeTick(g.e);
    if (g.Drawn() == 4) drawn_at.push_back(t);
  }
  EXPECT_EQ(drawn_at, (std::vector<int>{1, 7, 13}));

  // A wait of 3 with mask 0x555 lasts 6 ticks; a stop rewinds the slot.
  AnimeEngine h;
  h.Program(1, 0x555, {-2, 3, 0, 2, 9, 0, 0, -1});
  int t = 0;
  while (h.Drawn() != 9 && t < 20) {
    AnimeTick(h.e);
    ++t;
  }
  EXPECT_EQ(t, 9);  // admitted on ticks 1 (wait set), 3, 5, 7 (counted), 9 (drawn)
  const AnimeSlot& s = h.e.graphics.anime.slots[1];
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.cursor, 0);
}

TEST(Anime, BadProgramsEndTheirTurn) {
  AnimeEngine g;
  g.Program(0, 0xfff, {-3, 0});                 // loops without a wait
  g.Program(1, 0xfff, {-3, 4000});              // jumps outside its data
  g.Program(2, 0xfff, {-2, 0, -3, 2047});       // a record cut by the end of the data
  g.e.graphics.anime.slots[2].data[2047] = -4;  // needs 11 words
  g.Program(4, 0xfff, {0, 2, 1, 0, 0, -2, 0});
  g.e.graphics.anime.slots[5] = g.e.graphics.anime.slots[4];  // slot 5: the same, not visited with max 1
  g.e.graphics.anime.slots_run = 0;
  AnimeTick(g.e);
  EXPECT_EQ(g.Drawn(), -1);  // only slot 0 ran
  g.e.graphics.anime.slots_run = 31;
  AnimeTick(g.e);
  AnimeTick(g.e);
  EXPECT_EQ(g.e.graphics.anime.slots[1].state, 0);
  EXPECT_EQ(g.e.graphics.anime.slots[2].state, 0);
  EXPECT_EQ(g.Drawn(), 1);
  // Disabled: the phase moves, nothing runs.
  g.e.script.general.anime_enabled = 0;
  int32_t phase = g.e.graphics.anime.phase;
  g.Clear();
  AnimeTick(g.e);
  EXPECT_EQ(g.Drawn(), -1);
  EXPECT_EQ(g.e.graphics.anime.phase, phase == 0 ? 11 : phase - 1);
}

TEST(Anime, Commands) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
    _set_anime_data 2, 2046, 7, 8, 9, 10
    _set_anime_data -1, 0, 1, 2
    _set_anime_value 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1
    _anime 2, 1, 5, 3
    _anime 2, -1, -1, 4
    _anime -3, 1, 1, 1
    _set_anime_max 4
    _set_anime_max -2
    label v[1] = 1
    _anime 32, 1, 1, 1
    label v[2] = 1
  )")) << r.error;
  r.Steps(2);
  const AnimeSlot& s = r.e.graphics.anime.slots[2];
  EXPECT_EQ(s.data[2046], 7);
  EXPECT_EQ(s.data[2047], 8);
  EXPECT_EQ(s.phase_mask, 0x805);  // the 2 spills into bit 2
  EXPECT_EQ(s.state, 1);
  EXPECT_EQ(s.cursor, 5);
  EXPECT_EQ(s.wait_ticks, 4);
  EXPECT_EQ(r.e.graphics.anime.slots_run, -3);
  EXPECT_TRUE(r.e.graphics.anime.overflow_logged);
  EXPECT_EQ(r.Var(1), 1);
  EXPECT_EQ(r.Var(2), 0);
  ASSERT_EQ(r.BoxCount(), 1u);
  EXPECT_NE(r.BoxText(0).find("(_anime)"), std::string::npos);

  struct Fatal {
    const char* source;
    const char* text;
  };
  for (const Fatal& f :
       {Fatal{"_set_anime_max 0\n", "(_set_anime_max)"}, Fatal{"_set_anime_max 33\n", "(_set_anime_max)"},
        Fatal{"_set_anime_data 1, 2048, 5\n", "(_set_anime_dataa)"},
        Fatal{"_set_anime_value 40, 0,0,0,0,0,0,0,0,0,0,0,0\n", "(_set_anime_value)"}}) {
    ScriptRun q;
    ASSERT_TRUE(q.Load(f.source)) << q.error;
    q.Steps(1);
    EXPECT_TRUE(q.Stopped()) << f.source;
    EXPECT_NE(q.BoxText(0).find(f.text), std::string::npos) << f.source;
  }
}

}  // namespace
