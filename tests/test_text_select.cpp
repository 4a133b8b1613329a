// Selections: text options laid out by their measured heights, choosing by
// the pointer and by keys, the key table, Tab order, a picture option's
// three images, the result variable.
#include <gtest/gtest.h>

#include "platform/vk.h"
#include "script/input.h"
#include "test_text_fixture.h"

namespace {

// Three text options (values 1, 2, 3) at (10, 20) of window 1, 200 wide;
// v[20] holds the current value and receives the choice; v[21] marks that
// the script went on.
const char kThree[] =
    R"(
  add_select_text 1, "はい"
  add_select_text 2, "いいえ"
  add_select_text 3, "たぶん"
  let v[20], 2
  select v[20], 3, 1, 10, 20, 200, 100
  let v[21], 1
)";

struct Options : TextRun {
  int32_t row = 0;  // an option's height: the font size and the style's growth
  bool Begin(const char* extra = "") {
    if (!Start(std::string(extra) + kThree)) return false;
    Steps(1);
    row = 16 + 1;  // normal state flags 3: bold and shadow grow the cell by one row
    return RunMode(e) == RunModeId::kSelection;
  }
  const SelectOption& O(int i) { return e.text.select.options[i]; }
  // The middle of option i's row, in window 1.
  int32_t Mid(int i) { return 20 + i * row + row / 2; }
  bool Resumed() {
    Steps(1);
    return Var(21) == 1;
  }
};

TEST(Select, TextOptionsStackByTheirHeightsAndStartAtTheResultValue) {
  Options r;
  ASSERT_TRUE(r.Begin()) << r.error;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r.O(i).x, 0);
    EXPECT_EQ(r.O(i).y, i * r.row);
    EXPECT_EQ(r.O(i).height, r.row);
    EXPECT_EQ(r.O(i).width, 200);  // width mode 0: the whole width
    EXPECT_EQ(r.O(i).normal_window, 256);
    EXPECT_EQ(r.O(i).high_window, 257);
  }
  EXPECT_EQ(r.e.text.select.current, 1);  // the option whose value v[20] held
  EXPECT_EQ(r.e.text.select.state, 1);
  EXPECT_GT(r.Ink(1, 10, 20, 200, 3 * r.row), 0);
}

TEST(Select, ClickChoosesTheOptionUnderTheRelease) {
  Options r;
  ASSERT_TRUE(r.Begin()) << r.error;
  MouseMove(r.e, 1, 30, r.Mid(0));
  EXPECT_EQ(r.e.text.select.current, 0);
  PrimaryDown(r.e, 1, 30, r.Mid(1));
  EXPECT_EQ(r.e.text.select.state, 2);
  MouseMove(r.e, 1, 30, r.Mid(2));  // pressed on 1, released over 2
  PrimaryUp(r.e, 1, 30, r.Mid(2));
  EXPECT_EQ(r.Var(20), 3);
  EXPECT_TRUE(r.Resumed());

  Options out;  // released outside every option: nothing chosen
  ASSERT_TRUE(out.Begin()) << out.error;
  PrimaryDown(out.e, 1, 30, out.Mid(0));
  MouseMove(out.e, 1, 300, 200);
  EXPECT_EQ(out.e.text.select.state, 1);
  PrimaryUp(out.e, 1, 300, 200);
  EXPECT_EQ(RunMode(out.e), RunModeId::kSelection);
}

TEST(Select, ArrowsFollowTheRingAndReturnChooses) {
  struct Case {
    std::vector<int> keys;
    int32_t value;
  } cases[] = {
      {{kVkDown}, 3},
      {{kVkDown, kVkDown}, 1},  // the last wraps to the first
      {{kVkUp, kVkUp}, 3},      // and the first to the last
      {{kVkNumpad0 + 8}, 1},    // keypad 8 is up
  };
  for (const Case& c : cases) {
    Options r;
    ASSERT_TRUE(r.Begin()) << r.error;
    for (int k : c.keys) KeyDown(r.e, k);
    KeyDown(r.e, kVkReturn);
    EXPECT_EQ(RunMode(r.e), RunModeId::kSelection);  // chosen on the release
    KeyUp(r.e, kVkReturn);
    EXPECT_EQ(r.Var(20), c.value);
    EXPECT_TRUE(r.Resumed());
  }
}

TEST(Select, KeyTableEntriesEndTheSelection) {
  struct Case {
    const char* setup;
    void (*input)(Engine&);
    int32_t value;
  } cases[] = {
      {"set_select_cancel 99\n", [](Engine& e) { SecondaryUp(e, 1, 0, 0); }, 99},
      {"set_select_cancel 99\n", [](Engine& e) { KeyDown(e, kVkEscape); }, 99},
      {"set_select_cancel 99\n", [](Engine& e) { KeyDown(e, kVkNumpad0); }, 99},
      {"set_select_enter 5\n", [](Engine& e) { PrimaryUp(e, 1, 300, 200); }, 5},
      {"set_select_enter 5\n", [](Engine& e) { KeyDown(e, kVkReturn); }, 5},
      {"set_select_key 20, 42\n", [](Engine& e) { KeyDown(e, 112); }, 42},  // F1
  };
  for (const Case& c : cases) {
    Options r;
    ASSERT_TRUE(r.Begin(c.setup)) << r.error;
    c.input(r.e);
    EXPECT_EQ(r.Var(20), c.value) << c.setup;
    EXPECT_TRUE(r.Resumed()) << c.setup;
  }
  Options off;  // cleared: Escape does nothing
  ASSERT_TRUE(off.Begin("set_select_cancel 99\nclear_select_cancel\n")) << off.error;
  KeyDown(off.e, kVkEscape);
  EXPECT_EQ(off.e.script.events.last_select_input, kVkEscape);
  SecondaryUp(off.e, 1, 0, 0);
  EXPECT_EQ(RunMode(off.e), RunModeId::kSelection);
}

// Three picture options with tab orders 1, 3, 5, their images in window 2:
// normal colour 1, highlighted 2, pressed 3.
const char kPictures[] = R"(
  add_select_picture 10, 3, 0, 0, 20, 20, 2, 0, 0, 2, 20, 0, 2, 40, 0
  add_select_picture 20, 5, 30, 0, 20, 20, 2, 0, 0, 2, 20, 0, 2, 40, 0
  add_select_picture 30, 1, 60, 0, 20, 20, 2, 0, 0, 2, 20, 0, 2, 40, 0
  let v[20], 10
  select v[20], 3, 1, 100, 100, 0, 0
  let v[21], 1
)";

struct Pictures : Options {
  bool Go() {
    if (!Start(kPictures, 8)) return false;
    if (!MakeWindow(2, 8, 64, 20)) return false;
    Cls(e, 0, 1, ColourForm::kIndex, {2, {0, 0, 20, 20}}, Refresh::kNo);
    Cls(e, 0, 2, ColourForm::kIndex, {2, {20, 0, 20, 20}}, Refresh::kNo);
    Cls(e, 0, 3, ColourForm::kIndex, {2, {40, 0, 20, 20}}, Refresh::kNo);
    Steps(1);
    return RunMode(e) == RunModeId::kSelection;
  }
  int At(int option) { return *Px(1, 100 + 30 * option + 5, 105); }
};

TEST(Select, PictureOptionsShowTheirThreeImages) {
  Pictures r;
  ASSERT_TRUE(r.Go()) << r.error;
  EXPECT_EQ(r.At(0), 2);  // current: highlighted
  EXPECT_EQ(r.At(1), 1);
  EXPECT_EQ(r.At(2), 1);
  MouseMove(r.e, 1, 135, 105);
  EXPECT_EQ(r.At(0), 1);
  EXPECT_EQ(r.At(1), 2);
  PrimaryDown(r.e, 1, 135, 105);
  EXPECT_EQ(r.At(1), 3);
  MouseMove(r.e, 1, 10, 10);  // leaving shows it highlighted again
  EXPECT_EQ(r.At(1), 2);
  EXPECT_EQ(r.e.text.select.state, 1);
}

TEST(Select, TabFollowsTheTabOrderAndWraps) {
  Pictures r;
  ASSERT_TRUE(r.Go()) << r.error;
  ASSERT_EQ(r.e.text.select.current, 0);  // order 3
  KeyDown(r.e, kVkTab);
  EXPECT_EQ(r.e.text.select.current, 1);  // order 5
  KeyDown(r.e, kVkTab);
  EXPECT_EQ(r.e.text.select.current, 2);  // wraps to order 1
  r.host.InjectEvent(HostEvent{HostEventKind::kKeyDown, 0, kVkShift});
  KeyDown(r.e, kVkTab);
  EXPECT_EQ(r.e.text.select.current, 1);  // Shift: wraps down to the largest, 5
  KeyDown(r.e, kVkTab);
  EXPECT_EQ(r.e.text.select.current, 0);
  EXPECT_EQ(r.At(0), 2);
  KeyDown(r.e, kVkReturn);
  KeyUp(r.e, kVkReturn);
  EXPECT_EQ(r.Var(20), 10);
}

TEST(Select, TheTableHoldsTwoHundredFiftySixOptions) {
  TextRun r;
  ASSERT_TRUE(r.Start(
      "for v[1], 1, 257, 1\n  add_select_text v[1], \"x\"\nendfor\nset_select_links 300, 0, 0, 0, 0\nlet v[9], 1\n"))
      << r.error;
  r.Steps(1);
  EXPECT_EQ(r.e.text.select.count, 256);
  EXPECT_EQ(r.BoxCount(), 1u);
  EXPECT_EQ(r.Var(9), 1);  // refused, logged, and the script goes on
}

}  // namespace

namespace {

TEST(Select, WarpPutsThePointerOnTheCurrentOption) {
  Options r;
  ASSERT_TRUE(r.Begin("set_select_warp 1\n")) << r.error;
  int x = 0, y = 0;
  r.host.PointerPos(&x, &y);
  // 200 wide: 30 from its right; one row high: its middle.
  EXPECT_EQ(x, 10 + 200 - 30);
  EXPECT_EQ(y, 20 + r.row + r.row / 2);
  EXPECT_EQ(r.host.pointer_moves, 1);
}

}  // namespace
