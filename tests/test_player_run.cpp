// The player end to end: exit status, variable dumps, logs and --input.
#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "test_player_game.h"

namespace {

TEST(PlayerRun, ExitStatusByHowTheRunEnds) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"end_of_text", "label v[1] = 5\n", {}, kExitEnded},
      {"end", "label v[1] = 5\nend\nlabel v[1] = 6\n", {}, kExitEnded},
      {"an error box and its stop", "label v[1] = 5\nreturn_text\n", {}, kExitFatal},
      {"the tick limit", "label v[1] = 5\ndo\nloop 1\n", {"--ticks", "20"}, kExitTickLimit},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    ASSERT_TRUE(g.Script("INIT.SO4", c.script)) << c.name;
    std::vector<std::string> args = c.args;
    args.push_back("--dump-vars");
    args.push_back(g.dir + "vars.txt");
    EXPECT_EQ(g.Run(args), c.status) << c.name;
    // The variables are dumped however the run ends.
    EXPECT_NE(g.Read(g.dir + "vars.txt").find("1 5\n"), std::string::npos) << c.name;
  }
}

TEST(PlayerRun, StartFailuresExitWithTwo) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());  // no INIT.SO4
  std::vector<BoxRecord> boxes;
  EXPECT_EQ(g.Run({"--log", g.dir + "log.txt"}), kExitNoStart);
  EXPECT_NE(g.Read(g.dir + "log.txt").find(u8"初期化に失敗しました(InitNext)"), std::string::npos);

  TestGame none;
  EXPECT_EQ(none.Run({}, nullptr, none.dir + "missing"), kExitNoStart);

  TestGame bad_input;
  bad_input.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(bad_input.Script("INIT.SO4", "wait 10\n"));
  bad_input.Text("in.txt", "1 key press return\n2 key bounce return\n");
  EXPECT_EQ(bad_input.Run({"--input", bad_input.dir + "in.txt", "--log", bad_input.dir + "log.txt"}), kExitNoStart);
  EXPECT_NE(bad_input.Read(bad_input.dir + "log.txt").find("in.txt:2:"), std::string::npos);
}

TEST(PlayerRun, DumpListsEveryNonZeroVariableInOrder) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[2001] = -3\nlabel v[7] = 1\nlabel v[1000] = 0\nlabel v[1002] = 0\n"));
  EXPECT_EQ(g.Run({"--dump-vars", g.dir + "vars.txt"}), kExitEnded);
  std::string dump = g.Read(g.dir + "vars.txt");
  // Engine-setting defaults that stay non-zero are listed as well.
  EXPECT_EQ(dump.substr(0, 4), "7 1\n");
  EXPECT_NE(dump.find("1003 256\n"), std::string::npos);
  EXPECT_EQ(dump.find("1000 "), std::string::npos);
  EXPECT_NE(dump.find("2001 -3\n"), std::string::npos);
}

TEST(PlayerRun, LogHoldsBoxesStopAndEnd) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "return_text\n"));
  EXPECT_EQ(g.Run({"--log", g.dir + "log.txt", "--trace"}), kExitFatal);
  std::string log = g.Read(g.dir + "log.txt");
  EXPECT_NE(log.find(u8"gosub text の stack が足りません (INIT.SO4)"), std::string::npos) << log;
  EXPECT_NE(log.find("stop: fatal stop"), std::string::npos) << log;
  EXPECT_NE(log.find("trace: INIT.SO4+0x0000: return_text"), std::string::npos) << log;
  EXPECT_NE(log.find("exit status 1"), std::string::npos) << log;
}

TEST(PlayerRun, ScreenshotIsAPngOfTheMainSurface) {
  TestGame g;
  auto lines = TestGame::CfgLines();
  lines[1] = "320";
  lines[2] = "200";
  g.Cfg(lines);
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  EXPECT_EQ(g.Run({"--screenshot", g.dir + "shot.png"}), kExitEnded);
  std::string png = g.Read(g.dir + "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height in the header chunk, big-endian.
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(png[at + 2])) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 320u);
  EXPECT_EQ(be32(20), 200u);
}

TEST(PlayerInput, GrammarCases) {
  std::vector<InputLine> lines;
  std::string error;
  ASSERT_TRUE(
      ParseInputScript("# comment\n3 key press return  # trailing\n1 mouse click left 10 20\n"
                       "2 move 5 6\n2 wheel -120\n4 close\n5 focus out\n6 key down 0x41\n7 key up f12\n",
                       "in", &lines, &error))
      << error;
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].step, 1u);  // sorted by step
  EXPECT_EQ(lines[0].event.kind, HostEventKind::kMouseDown);
  EXPECT_EQ(lines[1].event.kind, HostEventKind::kMouseUp);
  EXPECT_EQ(lines[1].event.x, 10);
  EXPECT_EQ(lines[2].event.kind, HostEventKind::kMouseMove);
  EXPECT_EQ(lines[3].event.code, -120);
  EXPECT_EQ(lines[4].event.code, 13);
  EXPECT_EQ(lines[6].event.kind, HostEventKind::kClose);
  EXPECT_EQ(lines[7].event.kind, HostEventKind::kFocusOut);
  EXPECT_EQ(lines[8].event.code, 0x41);
  EXPECT_EQ(lines[9].event.code, 0x7B);

  for (const char* bad : {"x key press a", "0 key press a", "1 key press nokey", "1 mouse click left 1",
                          "1 mouse tap left 1 2", "1 focus sideways", "1 jump"}) {
    EXPECT_FALSE(ParseInputScript(std::string("\n") + bad + "\n", "f.txt", &lines, &error)) << bad;
    EXPECT_EQ(error.substr(0, 7), "f.txt:2") << bad;
  }
  EXPECT_EQ(KeyCodeByName("numpad7"), 0x67);
  EXPECT_EQ(KeyCodeByName("z"), 0x5A);
  EXPECT_EQ(KeyCodeByName("f16"), 0x7F);
  EXPECT_EQ(KeyCodeByName("f17"), -1);
}

}  // namespace
