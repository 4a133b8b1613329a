#include <gtest/gtest.h>

#include <string>

#include "platform/text_codec.h"
#include "script_harness.h"
#include "test_engine.h"
#include "test_player_game.h"
#include "text/menus.h"

namespace {

// The script's menu: a popup of the bar with a command, a separator and a
// greyed item; a scripted click reaches the menu event with the item's id,
// a greyed one is not there to click.
TEST(Menus, ScriptedChoiceReachesTheMenuEvent) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      menu_event @menu
      menu_insert_item 3, 0, 0, 101, "&Restart\x09Ctrl+R"
      menu_insert_item 3, -1, 0x800, 0, ""
      menu_insert_item 3, -1, 1, 102, "Greyed"
      menu_insert_popup 0, 1, 0, 3, "&Game"
      menu_redraw
      do
      loop 1
    menu:
      get_menu_command v[5]
      label v[6] = v[6] + 1
      return_event
  )"));
  g.Text("in.txt", "4 menu 102\n5 menu 101\n6 menu 999\n");
  int32_t command = 0, calls = 0;
  HostMenuTree shown;
  EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "10"},
                  [&](Engine& e, Host& h) {
                    command = e.script.vars.table[5];
                    calls = e.script.vars.table[6];
                    shown = static_cast<HeadlessHost&>(h).menu;
                  }),
            kExitTickLimit);
  EXPECT_EQ(command, 101);
  EXPECT_EQ(calls, 1);
  ASSERT_GE(shown.menus.size(), 3u);
  ASSERT_EQ(shown.menus[0].size(), 2u);
  EXPECT_EQ(shown.menus[0][0].text, Utf8ToCp932("帮助(&H)  "));
  EXPECT_EQ(shown.menus[0][1].text, "&Game");
  const auto& game = shown.menus[static_cast<size_t>(shown.menus[0][1].sub)];
  ASSERT_EQ(game.size(), 3u);
  EXPECT_EQ(game[0].text, "&Restart\tCtrl+R");
  EXPECT_EQ(game[1].flags, kMenuSeparator);
}

// _set_menu_from_bar gives a popup of the bar a number of its own, through
// which the menu commands change it.
TEST(Menus, SetMenuFromBarNamesABarPopup) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      menu_event @menu
      menu_insert_item 3, 0, 0, 101, "First"
      menu_insert_popup 0, 1, 0, 3, "&Game"
      menu_redraw
      _set_menu_from_bar 7, 1
      menu_insert_item 7, -1, 0, 103, "Added"
      do
      loop 1
    menu:
      get_menu_command v[5]
      return_event
  )"));
  g.Text("in.txt", "4 menu 103\n");
  int32_t command = 0;
  EXPECT_EQ(
      g.Run({"--input", g.dir + "in.txt", "--ticks", "8"}, [&](Engine& e, Host&) { command = e.script.vars.table[5]; }),
      kExitTickLimit);
  EXPECT_EQ(command, 103);
}

struct MenuFixture {
  TestEngine t;
  MenuFixture() { InitMenus(t.e); }
  size_t Bar() const { return t.host.menu.menus.empty() ? 0 : t.host.menu.menus[0].size(); }
};

// The bar changes on screen when redrawn; popups at once.
TEST(Menus, BarWaitsForItsRedrawPopupsDoNot) {
  MenuFixture f;
  Engine& e = f.t.e;
  EXPECT_EQ(f.Bar(), 1u);
  ASSERT_EQ(MenuInsertItem(e, 3, 0, 0, 7, "a"), MenuResult::kDone);
  ASSERT_EQ(MenuInsertPopup(e, 0, 1, 0, 3, "p"), MenuResult::kDone);
  EXPECT_EQ(f.Bar(), 1u);
  RedrawMenuBar(e);
  ASSERT_EQ(f.Bar(), 2u);
  ASSERT_EQ(MenuInsertItem(e, 3, 1, 0, 8, "b"), MenuResult::kDone);
  EXPECT_EQ(f.t.host.menu.menus[static_cast<size_t>(f.t.host.menu.menus[0][1].sub)].size(), 2u);
  ASSERT_EQ(MenuSetItemFlags(e, 3, 1, kMenuChecked, kMenuChecked), MenuResult::kDone);
  ASSERT_EQ(MenuSetItemFlags(e, 3, 0, kMenuGrayed | kMenuDisabled, kMenuGrayed), MenuResult::kDone);
  EXPECT_FALSE(f.t.host.ChooseMenuItem(7));
  EXPECT_TRUE(f.t.host.ChooseMenuItem(8));
  // Removing the popup destroys it: its number is empty, the bar item goes.
  ASSERT_EQ(MenuRemovePopup(e, 0, 3), MenuResult::kDone);
  EXPECT_FALSE(MenuExists(e, 3));
  RedrawMenuBar(e);
  EXPECT_EQ(f.Bar(), 1u);
  // The bar's help menu gets a number of its own.
  ASSERT_EQ(MenuFromBar(e, 9, 0), MenuResult::kDone);
  EXPECT_EQ(MenuItemCount(e, 9), 1);
  EXPECT_TRUE(f.t.host.ChooseMenuItem(0xFFFF));
}

// Numbers outside the table, positions past the end and popups that would
// hold themselves are refused without effect and logged.
TEST(Menus, BadNumbersPositionsAndCyclesAreRefused) {
  MenuFixture f;
  Engine& e = f.t.e;
  ASSERT_EQ(MenuInsertItem(e, 4, 0, 0, 1, "x"), MenuResult::kDone);
  ASSERT_EQ(MenuInsertPopup(e, 3, 0, 0, 4, "sub"), MenuResult::kDone);
  struct Case {
    const char* what;
    MenuResult r;
  };
  const Case cases[] = {
      {"item in menu 256", MenuInsertItem(e, 256, 0, 0, 1, "x")},
      {"item in menu -1", MenuInsertItem(e, -1, 0, 0, 1, "x")},
      {"item at 5 of 1", MenuInsertItem(e, 4, 5, 0, 1, "x")},
      {"item at -2", MenuInsertItem(e, 4, -2, 0, 1, "x")},
      {"item in a new menu at 3", MenuInsertItem(e, 5, 3, 0, 1, "x")},
      {"delete at 1 of 1", MenuDeleteItem(e, 4, 1)},
      {"check at 9", MenuSetItemFlags(e, 4, 9, kMenuChecked, kMenuChecked)},
      {"popup into itself", MenuInsertPopup(e, 4, 0, 0, 4, "self")},
      {"popup into its child", MenuInsertPopup(e, 4, 0, 0, 3, "cycle")},
      {"the bar as a popup", MenuInsertPopup(e, 4, 0, 0, 0, "bar")},
      {"popup sub 300", MenuInsertPopup(e, 4, 0, 0, 300, "far")},
      {"popup at 7", MenuInsertPopup(e, 0, 7, 0, 4, "far")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.r, MenuResult::kRefused) << c.what;
  }
  EXPECT_NE(e.log.last.find("no position 7"), std::string::npos) << e.log.last;
  EXPECT_EQ(MenuItemCount(e, 4), 1);
  EXPECT_EQ(MenuItemCount(e, 3), 1);
  EXPECT_FALSE(MenuExists(e, 5));
  EXPECT_TRUE(f.t.host.boxes.empty());
}

// What the system's menus fail at offers Retry; Cancel stops the program.
TEST(Menus, FailureOffersRetryAndCancelStops) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("menu_check_item 7, 0, 8\nlabel v[1] = 1\n")) << r.error;
  InitMenus(r.e);
  r.host.QueueAnswer(kIdRetry);
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 2u);
  EXPECT_NE(r.BoxText(0).find("CheckMenuItemに失敗しました"), std::string::npos) << r.BoxText(0);
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.Var(1), 0);
}

}  // namespace
