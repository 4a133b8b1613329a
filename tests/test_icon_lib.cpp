// The icon library: options drawn by program and hit by their rectangle
// lists in a selection, the data block and its range test, option fields,
// texts and the two key tables, and the program runner.
#include <gtest/gtest.h>

#include <string>

#include "graphics/icon_lib.h"
#include "platform/vk.h"
#include "script/input.h"
#include "test_text_fixture.h"

namespace {

// A fill of a 10 x 10 square of window 1 at (x, 100) in colour c, no refresh.
std::string Fill(int x, int c) {
  return "-10, 0, " + std::to_string(c) + ", 1, " + std::to_string(x) + ", 100, 10, 10";
}

// Two icon-library options: A (value 7) drawn at x 100, hit in (100, 100,
// 10, 10) and (150, 100, 5, 5); B (value 8) drawn at x 200, hit in (200,
// 100, 10, 10). Their normal, highlighted and pressed programs fill colours
// 1, 2 and 3. The block is exactly the 68 words stored.
std::string IconScript(const char* before_select = "") {
  std::string s = "_icon_alloc 272\nlet v[30], 0\n";
  for (int x : {100, 200}) {
    for (int c = 1; c <= 3; ++c) s += "_append_icon_data v[30], " + Fill(x, c) + ", -1\n";
    s += x == 100 ? "_append_icon_data v[30], 100, 100, 10, 10, 150, 100, 5, 5, -1\n"
                  : "_append_icon_data v[30], 200, 100, 10, 10, -1\n";
  }
  s += "add_select_picture 7, 0, -3, 27, 0, 0, 1, 0, 0, 1, 9, 0, 1, 18, 0\n";
  s += "add_select_picture 8, 0, -3, 63, 0, 0, 1, 36, 0, 1, 45, 0, 1, 54, 0\n";
  s += before_select;
  s += "let v[22], 9\nselect v[20], 3, 1, 0, 0, 0, 0\n_get_select_current v[22]\nlet v[21], 1\n";
  return s;
}

struct IconRun : TextRun {
  bool Go(const char* before_select = "") {
    if (!Start(IconScript(before_select), 8)) return false;
    Steps(1);
    return RunMode(e) == RunModeId::kSelection;
  }
  int A() { return *Px(1, 105, 105); }
  int B() { return *Px(1, 205, 105); }
};

TEST(IconLib, OptionsAreDrawnByProgramAndHitByTheirLists) {
  IconRun r;
  ASSERT_TRUE(r.Go()) << r.error;
  EXPECT_EQ(r.Var(30), 68);  // two runs of words back to back
  EXPECT_EQ(r.BoxCount(), 0u);
  EXPECT_EQ(r.A(), 2);  // current: highlighted
  EXPECT_EQ(r.B(), 1);
  MouseMove(r.e, 1, 152, 102);  // A's second rectangle
  EXPECT_EQ(r.e.text.select.current, 0);
  MouseMove(r.e, 1, 205, 105);
  EXPECT_EQ(r.A(), 1);
  EXPECT_EQ(r.B(), 2);
  MouseMove(r.e, 1, 157, 102);  // just right of A's second rectangle: nothing
  EXPECT_EQ(r.e.text.select.current, 1);
  PrimaryDown(r.e, 1, 153, 104);
  EXPECT_EQ(r.A(), 3);
  EXPECT_EQ(r.B(), 1);
  PrimaryUp(r.e, 1, 153, 104);
  EXPECT_EQ(r.Var(20), 7);
  r.Steps(1);
  EXPECT_EQ(r.Var(21), 1);
  EXPECT_EQ(r.Var(22), 0);  // the chosen option's index
}

TEST(IconLib, WarpGoesToTheFirstRectangleOfTheList) {
  IconRun r;
  ASSERT_TRUE(r.Go("set_select_warp 1\nlet v[20], 8\n")) << r.error;
  int x = 0, y = 0;
  r.host.PointerPos(&x, &y);
  EXPECT_EQ(x, 200 + 10 * 3 / 4);
  EXPECT_EQ(y, 100 + 10 / 2);
  EXPECT_EQ(r.B(), 2);
}

TEST(IconLib, OptionFieldsTextsAndKeyTables) {
  TextRun r;
  ASSERT_TRUE(r.Start(R"(
  add_select_text 1, "n=$AR6"
  add_select_picture 2, 0, 11, 12, 13, 14, 1, 0, 0, 1, 0, 0, 1, 0, 0
  _get_select_count v[1]
  _get_select_rect 1, v[2], v[3], v[4], v[5]
  _set_select_warp 1, 40, 50
  _set_select_warp 300, 1, 1
  _get_select_rect -1, v[2], v[2], v[2], v[2]
  _get_select_text 1, 0, 0
  _get_select_text_raw 2, 0, 0
  _add_select_text 2, 0
  _add_select_text_raw 1, 0
  _get_select_text 3, 2, 0
  _get_select_text 4, 0, 1
  _set_select_key 13, 55
  _set_select_key 27, 66
  _reset_select_key 27
  _set_select_key 256, 1
  _set_wait_key 13, 1
  _set_wait_key 300, 1
  let v[9], 1
)",
                      8))
      << r.error;
  r.SetVar(6, 42);
  r.SetStr(3, "abcdefgh");
  r.Steps(1);
  ASSERT_EQ(r.Var(9), 1);
  EXPECT_EQ(r.BoxCount(), 0u);
  EXPECT_EQ(r.Var(1), 2);
  EXPECT_EQ((std::vector<int32_t>{r.Var(2), r.Var(3), r.Var(4), r.Var(5)}), (std::vector<int32_t>{11, 12, 13, 14}));
  const SelectState& sel = r.e.text.select;
  EXPECT_EQ(sel.options[1].warp_x, 40);
  EXPECT_EQ(sel.options[1].warp_y, 50);
  EXPECT_EQ(r.Str(1), "n=42n=$AR6");
  EXPECT_EQ(r.Str(2), "n=$AR6n=42");
  EXPECT_EQ(r.Str(3), "abn=42");  // copied at the offset, with its NUL
  EXPECT_EQ(r.Str(4), "");        // a picture option has no text
  EXPECT_TRUE(sel.keys[13].enabled);
  EXPECT_EQ(sel.keys[13].value, 55);
  EXPECT_FALSE(sel.keys[27].enabled);
  EXPECT_EQ(sel.keys[27].value, 0);
  EXPECT_EQ(r.e.script.events.wait_key[13], 1);
}

TEST(IconLib, ClearingTheKeyTablesAndAWaitKeyEndingAPageWait) {
  TextRun r;
  ASSERT_TRUE(r.Start(R"(
  set_select_enter 5
  set_select_cancel 6
  _clear_select_keys
  _set_wait_key 13, 7
  _set_wait_key 40, 7
  _clear_wait_keys
  _set_wait_key 65, 1
  wait_page 1
  let v[9], 1
)",
                      8))
      << r.error;
  r.Steps(1);
  for (const SelectKeyEntry& k : r.e.text.select.keys) EXPECT_FALSE(k.enabled);
  EXPECT_EQ(r.e.script.events.wait_key[13], 0);
  EXPECT_EQ(r.e.script.events.wait_key[40], 0);
  ASSERT_EQ(RunMode(r.e), RunModeId::kPageWait);
  KeyDown(r.e, 'B');
  EXPECT_EQ(RunMode(r.e), RunModeId::kPageWait);
  KeyDown(r.e, 'A');  // the key the table lets end the wait
  EXPECT_EQ(RunMode(r.e), RunModeId::kExecute);
  r.Steps(1);
  EXPECT_EQ(r.Var(9), 1);
}

TEST(IconLib, TheRangeTestCoversEveryWordStored) {
  struct Case {
    const char* name;
    const char* lines;
    bool faults;
    int32_t last;  // word 2 afterwards (0 untouched)
  };
  const Case cases[] = {
      {"the last whole word", "_set_icon_data 2, 9\n", false, 9},
      {"the start fits, the end does not", "_set_icon_data 2, 9, 9\n", true, 0},
      {"a negative start", "_set_icon_data -1, 9, 9, 9\n", true, 0},
      {"no words at the end", "_set_icon_data 3\n", false, 0},
      {"a start past the end", "_set_icon_data 4\n", true, 0},
      {"append past the end", "_append_icon_data v[1], 8, 9, 9\n", true, 0},
      {"append to the end", "_append_icon_data v[1], 8, 9\n", false, 9},
      {"no block", "_icon_alloc 0\n_set_icon_data 0, 1\n", true, 0},
  };
  for (const Case& c : cases) {
    TextRun r;
    // 14 bytes: three whole words, the last two bytes of no word.
    ASSERT_TRUE(r.Start(std::string("_icon_alloc 14\nlet v[1], 1\n") + c.lines + "let v[9], 1\n", 8)) << r.error;
    r.Steps(1);
    EXPECT_EQ(r.Var(9), c.faults ? 0 : 1) << c.name;
    if (c.faults) {
      ASSERT_EQ(r.BoxCount(), 1u) << c.name;
      EXPECT_EQ(r.BoxText(0), "_set_icon_data 番号が高すぎますす (_set_icon_data) (TEST.SO4)") << c.name;
    }
    // Moved on only by an append that stored its words.
    const bool appended = !c.faults && std::string(c.lines).find("append") != std::string::npos;
    EXPECT_EQ(r.Var(1), appended ? 3 : 1) << c.name;
    const IconState& ic = r.e.graphics.icons;
    if (ic.data) {
      EXPECT_EQ(ic.data[2], c.last) << c.name;
    }
  }
}

TEST(IconLib, AnAllocationThatFailsOffersRetryThenStops) {
  TextRun r;
  ASSERT_TRUE(r.Start("_icon_alloc 64\n_set_icon_data 0, 5\n_icon_alloc -1\nlet v[9], 1\n", 8)) << r.error;
  r.Steps(1);
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.Var(9), 0);
  ASSERT_EQ(r.BoxCount(), 2u);  // the memory box, then the command's, both cancelled
  EXPECT_EQ(r.BoxText(0), "メモリーが確保できません (TEST.SO4)");
  EXPECT_EQ(r.BoxText(1), "IconAllocに失敗しました (TEST.SO4)");
  EXPECT_FALSE(r.e.graphics.icons.data);  // the old block was freed first
}

TEST(IconLib, UndefinedSubCommandIsSkipped) {
  TextRun r;
  // icon lib sub 16 with one expression operand, then an assembled
  // _get_select_count that must still run.
  std::vector<uint8_t> bytes = ScriptBytes().Ins(0x0e0, Cat({{16}, Expr({C(5)})})).b;
  std::vector<uint8_t> rest;
  ASSERT_TRUE(Assemble("_get_select_count v[9]\n", "test.s", AssembleOptions{}, &rest, &r.error)) << r.error;
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  ASSERT_TRUE(r.LoadBytes(bytes));
  r.SetVar(9, 5);
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 1u);
  EXPECT_EQ(r.BoxText(0), "icon lib:未定義命令です (TEST.SO4)");
  EXPECT_EQ(r.Var(9), 0);
}

// The runner on its own: window 1 8-bit, a block of 64 words.
struct Runner : TextRun {
  bool Begin() { return Start("", 8) && IconAlloc(e, 256) == 1; }
  void Put(int at, std::vector<int32_t> w) {
    for (size_t i = 0; i < w.size(); ++i) e.graphics.icons.data[static_cast<size_t>(at) + i] = w[i];
  }
  int At(int x) { return *Px(1, x + 5, 105); }
};

TEST(IconLib, ProgramsEndAtMinusOneAndAtWaitsJumpsAndTheBlockEnd) {
  struct Case {
    const char* name;
    int start;
    std::vector<int32_t> words;
    std::vector<int> colours;  // at x 0, 20, 40
  };
  const std::vector<int32_t> f0 = {-10, 0, 1, 1, 0, 100, 10, 10}, f20 = {-10, 0, 2, 1, 20, 100, 10, 10};
  auto cat = [](std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> o;
    for (const auto& p : parts) o.insert(o.end(), p.begin(), p.end());
    return o;
  };
  const Case cases[] = {
      {"only -1", 0, {-1}, {0, 0, 0}},
      {"two fills", 0, cat({f0, f20, {-1}}), {1, 2, 0}},
      {"a wait ends it", 0, cat({f0, {-2, 5}, f20, {-1}}), {1, 0, 0}},
      {"a jump ends it", 0, cat({f0, {-3, 0}, f20, {-1}}), {1, 0, 0}},
      {"a record past the block", 58, {f0.begin(), f0.begin() + 6}, {0, 0, 0}},
      {"the block ends without -1", 56, f0, {1, 0, 0}},
      {"a start outside", -8, {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Runner r;
    ASSERT_TRUE(r.Begin()) << c.name;
    if (c.start >= 0) r.Put(c.start, c.words);
    RunIconProgram(r.e, c.start);
    EXPECT_EQ((std::vector<int>{r.At(0), r.At(20), r.At(40)}), c.colours) << c.name;
  }
}

TEST(IconLib, HitListsStopAtTheirEndAndAtTheBlockEnd) {
  Runner r;
  ASSERT_TRUE(r.Begin());
  r.Put(0, {10, 10, 5, 5, -1, 40, 40, 5, 5});
  r.Put(60, {50, 50, 5, 5});  // the last whole rectangle, no end word after it
  const IconState& ic = r.e.graphics.icons;
  EXPECT_TRUE(IconListHit(ic, 0, 10, 10));
  EXPECT_TRUE(IconListHit(ic, 0, 14, 14));
  EXPECT_FALSE(IconListHit(ic, 0, 15, 10));
  EXPECT_FALSE(IconListHit(ic, 0, 41, 41));  // after the end of the list
  EXPECT_TRUE(IconListHit(ic, 60, 52, 52));
  EXPECT_FALSE(IconListHit(ic, 62, 52, 52));  // half a rectangle
  EXPECT_FALSE(IconListHit(ic, -4, 10, 10));
}

}  // namespace
