#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/text_codec.h"
#include "script_harness.h"
#include "test_player_game.h"
#include "text/dialogs.h"

namespace {

// input_text: the answered text lands in the string variable, cut at
// max - 1 bytes on a character boundary, and ok says OK; the button texts
// are the script's.
TEST(DialogCommands, InputTextStoresTheAnswerAndOk) {
  ScriptRun r;
  ASSERT_TRUE(
      r.Load("input_text v[1], 2, 0, 10, \"名前\", \"名前は？\", \"決定\", \"やめる\"\n"
             "label v[2] = 5\n"))
      << r.error;
  r.SetStr(2, "old");
  r.host.QueueAnswer(HeadlessAnswer{kIdOk, {{DialogControlKind::kEdit, 1, "あいうえお"}}});
  r.Steps(2);
  EXPECT_EQ(r.Var(1), 1);
  EXPECT_EQ(r.Str(2), Utf8ToCp932("あいうえ"));
  EXPECT_EQ(RunMode(r.e), RunModeId::kBoxRelease);  // until the closing input is released
  ASSERT_EQ(r.host.dialogs.size(), 1u);
  const DialogRecord& d = r.host.dialogs[0];
  EXPECT_EQ(d.resource, kDialogTextInput);
  EXPECT_EQ(d.caption, "名前");
  ASSERT_EQ(d.controls.size(), 2u);
  EXPECT_EQ(d.controls[0].text, Utf8ToCp932("名前は？"));
  EXPECT_EQ(d.controls[1].max_bytes, 9u);

  // Cancelled, the buffer still follows the edit; ok is 0.
  ScriptRun c;
  ASSERT_TRUE(c.Load("input_text v[1], 2, 0, 10, \"a\", \"b\", \"c\", \"d\"\n")) << c.error;
  c.SetVar(1, 7);
  c.host.QueueAnswer(HeadlessAnswer{kIdCancel, {{DialogControlKind::kEdit, 1, "typed"}}});
  c.Steps(2);
  EXPECT_EQ(c.Var(1), 0);
  EXPECT_EQ(c.Str(2), "typed");
}

// The bound buffer must lie inside the table: no dialog, the error path.
TEST(DialogCommands, BufferOutsideTheTableFaults) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("input_text v[1], 2, 100000000, 10, \"a\", \"b\", \"c\", \"d\"\n")) << r.error;
  r.Steps(1);
  EXPECT_TRUE(r.host.dialogs.empty());
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.BoxCount(), 1u);
}

// input_folder keeps the folder chosen; its chooser sees the game's folders
// and drives.
TEST(DialogCommands, InputFolderStoresItsFolder) {
  TestGame g;
  std::vector<std::string> cfg = TestGame::CfgLines();
  cfg[3] = "6000";  // saved variables: room for the string variables
  g.Cfg(cfg);
  std::filesystem::create_directories(g.dir + "Data/Voice");
  std::filesystem::create_directories(g.dir + "bgm");
  g.Text("plain.txt", "x");
  ASSERT_TRUE(g.Script("INIT.SO4", R"(
      input_folder v[1], 3, 0, 260, "フォルダ", "場所を指定して下さい"
      label v[2] = 1
      do
      loop 1
  )"));
  int32_t ok = 0;
  std::string folder;
  std::vector<std::string> top, drives, sub;
  EXPECT_EQ(g.Run({"--answer", "ok+text=D:\\GAME\\DATA\\", "--ticks", "5"},
                  [&](Engine& e, Host& h) {
                    ok = e.script.vars.table[1];
                    const uint8_t* p = reinterpret_cast<const uint8_t*>(e.script.vars.table.data());
                    int64_t at = int64_t{e.script.vars.array_base[3]} * 4;
                    for (; p[at]; ++at) folder += static_cast<char>(p[at]);
                    auto& hh = static_cast<HeadlessHost&>(h);
                    if (!hh.dialogs.empty()) {
                      EXPECT_EQ(hh.dialogs[0].resource, kDialogFolderInput);
                    }
                    top = Files(e).ListFolders("C:\\");
                    sub = Files(e).ListFolders("c:\\data");
                    drives = Files(e).ListFolders("");
                  }),
            kExitTickLimit);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(folder, "D:\\GAME\\DATA\\");
  EXPECT_EQ(top, (std::vector<std::string>{"Data", "bgm"}));
  EXPECT_EQ(sub, (std::vector<std::string>{"Voice"}));
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0], "C:");
}

// The about box shows the first line of the version file, from the menu's
// own command and from show_about alike.
TEST(DialogCommands, AboutBoxShowsTheVersionLine) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  g.Text("GAME.VER", "Version 1.02 \x82\xa0\r\nsecond line\r\n");
  ASSERT_TRUE(g.Script("INIT.SO4", "show_about\nlabel v[2] = 1\ndo\nloop 1\n"));
  g.Text("in.txt", "6 menu 65535\n");
  std::vector<DialogRecord> shown;
  int32_t after = 0;
  EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "10"},
                  [&](Engine& e, Host& h) {
                    shown = static_cast<HeadlessHost&>(h).dialogs;
                    after = e.script.vars.table[2];
                  }),
            kExitTickLimit);
  ASSERT_EQ(shown.size(), 2u);
  for (const DialogRecord& d : shown) {
    EXPECT_EQ(d.resource, kDialogAbout);
    EXPECT_EQ(d.caption, "版本信息     ");
    ASSERT_FALSE(d.controls.empty());
    EXPECT_EQ(d.controls[0].text, "Version 1.02 \x82\xa0");
  }
  EXPECT_EQ(after, 1);
}

}  // namespace
