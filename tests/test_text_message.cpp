// Messages: the layout from the font's metrics (wrapping, hanging
// punctuation, the indent character, line starts, tabs, vertical columns),
// the pacing over ticks, the escapes and the waits, decorations and the
// smoothed double size, user glyphs, the message library.
#include <gtest/gtest.h>

#include <set>

#include "platform/vk.h"
#include "script/input.h"
#include "test_text_fixture.h"
#include "text/message.h"

namespace {

constexpr uint16_t kA = 0x82A0;      // あ
constexpr uint16_t kComma = 0x8141;  // 、
constexpr uint16_t kOpen = 0x8175;   // 「

// Lays out `text` at once (as _put_mes does) into window 1 with its area at
// (10, 20).
struct Layout {
  int32_t x, y;
};
Layout Put(TextRun& r, const char* text) {
  PutMessage(r.e, 1, text);
  return {r.W().cursor_x, r.W().cursor_y};
}

TEST(TextLayout, WrapsAtTheMarginButPunctuationHangsIntoIt) {
  TextRun r;
  ASSERT_TRUE(r.Start("")) << r.error;
  const int32_t a = r.Adv(kA);
  ASSERT_EQ(r.Adv(kComma), a);
  struct Case {
    const char* text;  // CP932
    Layout want;
  } cases[] = {
      {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x81\x41", {10 + 5 * a, 20}},  // あいうえ、 hangs
      {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8", {10 + a, 36}},      // あいうえお wraps
      {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6", {10 + 4 * a, 20}},
  };
  for (const Case& c : cases) {
    SetTextArea(r.e, 1, 10, 20, 5 * a, 100);
    r.W().wrap_margin = a;
    Layout got = Put(r, c.text);
    EXPECT_EQ(got.x, c.want.x) << c.text;
    EXPECT_EQ(got.y, c.want.y) << c.text;
  }
  // The hanging comma's ink lies in the margin.
  Cls(r.e, 0, 0, ColourForm::kIndex, {1, {0, 0, 320, 240}}, Refresh::kNo);
  SetTextArea(r.e, 1, 10, 20, 5 * a, 100);
  r.W().wrap_margin = a;
  Put(r, cases[0].text);
  EXPECT_GT(r.Ink(1, 10 + 4 * a, 20, a, 16), 0);
}

TEST(TextLayout, IndentCharAndLineStarts) {
  TextRun r;
  ASSERT_TRUE(r.Start("")) << r.error;
  const int32_t a = r.Adv(kA), open = r.Adv(kOpen);
  ASSERT_LE(open, a);  // 「 and four more fill the first line
  // 「あいうえおか: the line is five cells; the wrapped line starts after 「.
  const std::string quote = "\x81\x75\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9";
  struct Case {
    std::string text;
    Layout want;
  } cases[] = {
      {quote, {10 + open + 2 * a, 36}},
      {quote + "/\x82\xA0", {10 + open + a, 52}},  // "/" keeps the line start
      {quote + "-\x82\xA0", {10 + a, 52}},         // "-" goes back to the area's left
  };
  for (const Case& c : cases) {
    SetTextArea(r.e, 1, 10, 20, 5 * a, 100);
    r.W().indent_char = static_cast<uint16_t>(0x81 | 0x75 << 8);
    Layout got = Put(r, c.text.c_str());
    EXPECT_EQ(got.x, c.want.x) << c.text;
    EXPECT_EQ(got.y, c.want.y) << c.text;
  }
}

TEST(TextLayout, TabsGoToTheNextPitchFromTheAreaLeft) {
  TextRun r;
  ASSERT_TRUE(r.Start("")) << r.error;
  struct Case {
    int32_t from, pitch, want;
  } cases[] = {{33, 32, 64}, {64, 32, 64}, {0, 32, 0}, {5, 0, 5}};
  for (const Case& c : cases) {
    SetTextArea(r.e, 1, 10, 20, 200, 100);
    r.W().tab_pitch = c.pitch;
    r.W().cursor_x = 10 + c.from;
    EXPECT_EQ(Put(r, "_").x, 10 + c.want) << c.from;
  }
}

TEST(TextLayout, VerticalColumnsRunLeftwardsFromTheAreaRight) {
  TextRun r;
  ASSERT_TRUE(r.Start("")) << r.error;
  const int32_t a = r.Adv(kA);
  r.e.text.vertical = true;
  SetTextArea(r.e, 1, 100, 20, 3 * a, 2 * 16);  // right edge at 100 + 3a
  ASSERT_EQ(r.W().area_x, 100 + 3 * a);
  Layout got = Put(r, "\x82\xA0\x82\xA2\x82\xA4");  // あいう: two in the first column
  EXPECT_EQ(got.x, 100 + 2 * a);
  EXPECT_EQ(got.y, 20 + 16);
  EXPECT_GT(r.Ink(1, 100 + 2 * a, 20, a, 32), 0);   // the first column's cells
  EXPECT_GT(r.Ink(1, 100 + a, 20, a, 16), 0);       // う at the top of the second
  EXPECT_EQ(r.Ink(1, 100 + 3 * a, 0, 50, 100), 0);  // nothing right of the area
  // A full page: the third column does not fit.
  SetTextArea(r.e, 1, 100, 20, 2 * a, 16);
  Put(r, "\x82\xA0\x82\xA2\x82\xA4");
  EXPECT_EQ(r.e.script.vars.message_buffer[r.e.text.message.cursor], '\x82');  // う is left
}

TEST(TextMessage, SpeedPacesTheCharactersOverTicks) {
  // Ten characters; the step on which the script goes on after mes.
  struct Case {
    int32_t speed;
    int after_first;  // characters drawn by the first step
    int resumes;
  } cases[] = {{0, 10, 1}, {3, 5, 3}, {10, 1, 38}};
  for (const Case& c : cases) {
    TextRun r;
    ASSERT_TRUE(r.Start("set_text_area 1, 0, 0, 320, 200\nmes 1, \"あいうえおかきくけこ\"\nlet v[10], 1\n")) << r.error;
    r.SetVar(1023, c.speed);
    const int32_t a = r.Adv(kA);
    r.Steps(1);
    EXPECT_EQ(r.W().cursor_x, c.after_first * a) << c.speed;
    EXPECT_EQ(r.Var(10) ? 1 : 1 + r.StepsUntil(10), c.resumes) << c.speed;
    EXPECT_EQ(r.W().cursor_x, 10 * a);
  }
}

TEST(TextMessage, ColourEscapeLastsForTheMessageOnly) {
  TextRun r;
  ASSERT_TRUE(r.Start("set_text_area 1, 0, 0, 320, 200\nmes 1, \"あ$C0=5い$C0=9う\"\nlet v[10], v[1017]\n", 8))
      << r.error;
  r.SetVar(1017, 7);
  r.Steps(1);
  EXPECT_EQ(r.Var(10), 7);
  const int32_t a = r.Adv(kA);
  std::set<int> colours[3];
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 16; ++y)
      for (int x = k * a; x < (k + 1) * a; ++x)
        if (int p = *r.Px(1, x, y)) colours[k].insert(p);
  EXPECT_EQ(colours[0], std::set<int>{7});
  EXPECT_EQ(colours[1], std::set<int>{5});
  EXPECT_EQ(colours[2], std::set<int>{9});
}

TEST(TextMessage, TimeWaitGoesOnWithoutAKey) {
  TextRun r;
  ASSERT_TRUE(r.Start("set_text_area 1, 0, 0, 320, 200\nmes 1, \"あ$W500い\"\nlet v[10], 1\n")) << r.error;
  r.Steps(1);
  ASSERT_EQ(RunMode(r.e), RunModeId::kTimedWait);
  int waited = 0;
  while (RunMode(r.e) == RunModeId::kTimedWait && waited < 100) {
    r.Steps(1);
    ++waited;
  }
  EXPECT_GE(waited, 31);  // 500 ms of 16 ms ticks
  EXPECT_LE(waited, 32);
  EXPECT_GT(r.StepsUntil(10), 0);
  EXPECT_EQ(r.W().cursor_x, 2 * r.Adv(kA));
}

TEST(TextMessage, FullPageWaitsForAKeyThenStartsAtTheTop) {
  TextRun r;
  const int32_t a = 16;
  ASSERT_TRUE(r.Start("set_text_area 1, 10, 20, 32, 32\nmes 1, \"あいうえお\"\nlet v[10], 1\n")) << r.error;
  ASSERT_EQ(r.Adv(kA), a);  // the area is two cells wide
  r.Steps(3);
  EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
  EXPECT_EQ(r.e.text.message.page_full, 1);
  EXPECT_GT(r.Ink(1, 10, 36, 32, 16), 0);  // うえ on the second line
  KeyDown(r.e, kVkReturn);
  EXPECT_EQ(r.Ink(1, 10, 20, 32, 32), 0);  // the page was cleared
  EXPECT_EQ(r.StepsUntil(10), 2);
  EXPECT_EQ(r.W().cursor_x, 10 + a);  // お at the top
  EXPECT_EQ(r.W().cursor_y, 20);
  EXPECT_GT(r.Ink(1, 10, 20, a, 16), 0);
}

TEST(TextMessage, KeyWaitEscapeKeepsThePage) {
  TextRun r;
  ASSERT_TRUE(r.Start("set_text_area 1, 0, 0, 320, 200\nmes 1, \"あ$H0い\"\nlet v[10], 1\n")) << r.error;
  r.Steps(2);
  EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
  EXPECT_EQ(r.e.text.message.page_full, 0);
  KeyDown(r.e, kVkSpace);
  EXPECT_GT(r.StepsUntil(10), 0);
  EXPECT_GT(r.Ink(1, 0, 0, 16, 16), 0);  // あ is still there
  EXPECT_EQ(r.W().cursor_x, 2 * r.Adv(kA));
}

TEST(TextMessage, EscapesDrawOrSetWhatTheyName) {
  TextRun r;
  ASSERT_TRUE(r.Start("")) << r.error;
  struct Case {
    const char* text;
    int32_t cells;  // half-width cells the cursor moved
    int32_t var30;  // v[30] afterwards
  } cases[] = {
      {"$X", 1, 0},             // an unknown escape draws its letter
      {"$.", 0, 0},             // a separator
      {"$BR30=4", 0, 4},        // sets a variable
      {"$BR30=R31", 0, 6},      // from a variable
      {"$BR99999999=4", 0, 0},  // outside the table: nothing set
      {"$BR30x", 1, 0},         // broken off: the x is drawn
      {"$H5xR30=3", 0, 3},      // a non-zero $H: one character passed over, then a variable set
      {"$C9=5", 4, 0},          // no text setting 9: drawn as text
      {"$M3", 0, 0},
  };
  for (const Case& c : cases) {
    r.SetVar(30, 0);
    r.SetVar(31, 6);
    SetTextArea(r.e, 1, 0, 0, 300, 100);
    Put(r, c.text);
    EXPECT_EQ(r.W().cursor_x, c.cells * r.Adv('X')) << c.text;
    EXPECT_EQ(r.Var(30), c.var30) << c.text;
  }
}

TEST(TextMessage, NegativeNumbersShowTheHashAtTheLineEnd) {
  TextRun r;
  ASSERT_TRUE(r.Start("set_text_area 1, 0, 0, 320, 200\nlet v[5], -12\nmes 1, \"$aR5\"\nlet v[10], 1\n")) << r.error;
  r.Steps(1);
  ASSERT_EQ(r.Var(10), 1);
  // "#" on the first line, "12" on the next.
  EXPECT_EQ(r.W().cursor_y, 16);
  EXPECT_EQ(r.W().cursor_x, r.Adv('1') + r.Adv('2'));
}

TEST(TextDecoration, StyleThreeGrowsTheCellUnlessKeptInside) {
  TextRun r;
  ASSERT_TRUE(r.Start("")) << r.error;
  const int32_t a = r.Adv(kA);
  struct Case {
    int32_t flags;
    int32_t w, h;
  } cases[] = {{0, a, 16}, {3, a + 2, 17}, {3 | 8, a, 16}, {1, a + 1, 16}, {2, a + 1, 17}};
  for (const Case& c : cases) {
    r.SetVar(1020, c.flags);
    SetTextArea(r.e, 1, 0, 0, 300, 100);
    Put(r, "\x82\xA0-");
    EXPECT_EQ(r.W().cursor_y, c.h) << c.flags;
    SetTextArea(r.e, 1, 0, 0, 300, 100);
    Put(r, "\x82\xA0");
    EXPECT_EQ(r.W().cursor_x, c.w) << c.flags;
  }
  // The cell background fills the grown cell.
  Cls(r.e, 0, 0, ColourForm::kIndex, {1, {0, 0, 320, 240}}, Refresh::kNo);
  r.SetVar(1020, 4 | 3);
  r.SetVar(1019, 255);
  r.SetVar(1017, 0);
  r.SetVar(1018, 0);
  SetTextArea(r.e, 1, 0, 0, 300, 100);
  Put(r, "\x81\x40");  // a full-width space: only the background
  EXPECT_EQ(r.Ink(1, 0, 0, 300, 100), (a + 2) * 17);
}

TEST(TextDecoration, DoubleSizeSmoothsOn24Bits) {
  TextRun r;
  ASSERT_TRUE(r.Start("set_font 16, 2\nset_text_area 1, 0, 0, 320, 200\nmes 1, \"あ\"\n")) << r.error;
  Cls(r.e, 0, 255, ColourForm::kIndex, {1, {0, 0, 320, 240}}, Refresh::kNo);  // white
  r.SetVar(1017, 0);                                                          // black text
  r.Steps(1);
  ASSERT_TRUE(r.e.text.font.double_size);
  EXPECT_EQ(r.W().cursor_x, r.Adv(kA, 32) / 2);
  std::set<int> seen;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) seen.insert(r.Px(1, x, y)[1]);
  // Black over white at the levels of 1-4 ink subpixels, and white.
  for (int v : seen) EXPECT_TRUE(v == 255 || v == 255 * 144 / 256 || v == 95 || v == 255 * 48 / 256 || v == 0) << v;
  EXPECT_TRUE(seen.count(95));
}

TEST(TextLibrary, SmoothLevelsAreKeptAsTableOffsets) {
  TextRun r;
  ASSERT_TRUE(
      r.Start("_set_mes_smooth 1, 100\n_get_mes_smooth v[5], 1\n"
              "_set_mes_smooth 2, 300\n_get_mes_smooth v[6], 2\n"
              "let v[7], 9\n_get_mes_smooth v[7], 0\n_set_mes_smooth 5, 1\n"));
  r.Steps(1);
  EXPECT_EQ(r.Var(5), 51200);
  EXPECT_EQ(r.Var(6), 255 * 512);  // clamped to the table
  EXPECT_EQ(r.Var(7), 9);
  EXPECT_EQ(r.BoxCount(), 0u);
}

TEST(TextLibrary, PutMesDrawsAtOnceAndUndefinedSubCommandsWarn) {
  TextRun r;
  ASSERT_TRUE(r.Start(
      "set_text_area 1, 0, 0, 320, 200\n_put_mes 1, \"あい$H0う\"\nlet v[10], 1\n.op 0x0e7, byte 9\nlet v[11], 1\n"))
      << r.error;
  r.Steps(1);
  EXPECT_EQ(r.Var(10), 1);
  EXPECT_EQ(r.Var(11), 1);
  EXPECT_EQ(r.W().cursor_x, 2 * r.Adv(kA));  // up to the key wait
  ASSERT_EQ(r.BoxCount(), 1u);
  EXPECT_NE(r.BoxText(0).find("mes lib:"), std::string::npos);
}

TEST(TextUserGlyphs, CodesDrawFromTheStripOnceItExists) {
  TextRun r;
  ASSERT_TRUE(
      r.Start("set_text_area 1, 0, 0, 320, 200\n_put_mes 1, \"\\xEB\\xA0\"\n"
              "make_user_glyphs 2\nset_text_area 1, 0, 40, 320, 100\n_put_mes 1, \"\\xEB\\xA0\\xEC\\x50\"\n"));
  ASSERT_TRUE(r.MakeWindow(2, 8, 64, 16));
  Surface& strip = *r.W(2).surface;
  for (int i = 0; i < 16; ++i) strip.pixels[static_cast<size_t>(i) * strip.stride + 16 + i] = 1;  // cell 1: a diagonal
  r.Steps(1);
  const int32_t a = r.Adv(0x8140);
  EXPECT_EQ(r.Ink(1, 0, 0, 320, 20), 0);    // before: a character the font leaves blank
  EXPECT_EQ(r.Ink(1, 0, 40, 320, 20), 16);  // after: the diagonal; 0xEC50 lies outside the strip
  int32_t ox = (a - 16) / 2;
  for (int i = 0; i < 16; ++i) EXPECT_NE(r.Px(1, ox + i, 40 + i)[0], 0) << i;
  EXPECT_EQ(r.W().cursor_x, 2 * a);
}

}  // namespace

namespace {

TEST(TextMessage, AMessageToAWindowThatDoesNotExistEnds) {
  TextRun r;
  ASSERT_TRUE(r.Start("let v[1023], 9\nmes 261, \"あいう\"\nmes -1, \"あ\"\nlet v[10], 1\n")) << r.error;
  EXPECT_GT(r.StepsUntil(10, 20), 0);
  EXPECT_EQ(r.BoxCount(), 0u);
}

}  // namespace
