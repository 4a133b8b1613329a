// The player around the engine: its own way out, the exit statuses, what the
// log says about a fault, --ticks 0, the checks of --screenshot, and a .cfg
// written in UTF-8.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "runtime/runtime_state.h"
#include "runtime/settings.h"
#include "test_player_game.h"

namespace {

// Runs forever unless something ends it; v[1] counts the close box.
constexpr const char* kIgnoresClose =
    "menu_event @menu\n"
    "do\nwait 1\nloop 1\n"
    "menu: let_add v[1], v[1], 1\nreturn_event\n";

TEST(PlayerQuit, SecondCloseWithinTwoSecondsAsksAndYesEndsInOrder) {
  struct Case {
    const char* input;
    const char* answers;  // "" for none
    int status;
    size_t boxes;    // "quit the game?" shown
    int32_t closes;  // close requests the game's menu event saw
  } cases[] = {
      // 16 ms a step: steps 10 and 40 are half a second apart.
      {"10 close\n40 close\n", "yes", kExitQuit, 1, 1},
      {"10 close\n40 close\n", "no", kExitTickLimit, 1, 1},
      // Unanswered (headless, or under the dummy driver) the box says no.
      {"10 close\n40 close\n", "", kExitTickLimit, 1, 1},
      // Three seconds apart: two menu events, no box.
      {"10 close\n200 close\n", "yes", kExitTickLimit, 0, 2},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Cfg(TestGame::CfgLines("Quit Test"));
    ASSERT_TRUE(g.Script("INIT.SO4", kIgnoresClose));
    g.Text("in.txt", c.input);
    std::vector<std::string> args = {"--input", g.dir + "in.txt", "--ticks", "300", "--dump-vars", g.dir + "v.txt"};
    if (*c.answers) args.insert(args.end(), {"--answer", c.answers});
    std::vector<BoxRecord> boxes;
    int32_t closes = -1;
    EXPECT_EQ(g.Run(args,
                    [&](Engine& e, Host& h) {
                      boxes = static_cast<HeadlessHost&>(h).boxes;
                      closes = e.script.vars.table[1];
                    }),
              c.status)
        << c.input << c.answers;
    ASSERT_EQ(boxes.size(), c.boxes) << c.input << c.answers;
    if (c.boxes) {
      EXPECT_EQ(boxes[0].text, "quit the game?");
      EXPECT_EQ(boxes[0].caption, "Quit Test");
      EXPECT_EQ(boxes[0].type & kBoxButtonMask, kBoxYesNo);
    }
    EXPECT_EQ(closes, c.closes) << c.input << c.answers;
    // Ended in order: the outputs are written however the run ends.
    EXPECT_NE(g.Read(g.dir + "v.txt").find("1 " + std::to_string(c.closes)), std::string::npos);
  }
}

TEST(PlayerQuit, ASignalEndsTheRunInOrderWithItsOwnStatus) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[2] = 7\ndo\nwait 1\nloop 1\n"));
  volatile std::sig_atomic_t sig = SIGTERM;  // as the binary's handler leaves it
  std::vector<const char*> argv = {"qelbo", "--headless", "--dump-vars", nullptr, "--log", nullptr, g.dir.c_str()};
  std::string vars = g.dir + "v.txt", log = g.dir + "log.txt";
  argv[3] = vars.c_str();
  argv[5] = log.c_str();
  PlayerOptions opt;
  std::string error;
  ASSERT_TRUE(ParsePlayerArgs(static_cast<int>(argv.size()), argv.data(), &opt, &error)) << error;
  opt.signal = &sig;
  bool shut_down_in_order = false;
  opt.at_end = [&](Engine& e, Host&) { shut_down_in_order = e.runtime.stopping != 0; };
  EXPECT_EQ(RunPlayer(opt, nullptr), kExitSignal + SIGTERM);
  EXPECT_TRUE(shut_down_in_order);
  EXPECT_NE(g.Read(vars).find("2 7"), std::string::npos);
  EXPECT_NE(g.Read(log).find("stop: signal 15"), std::string::npos) << g.Read(log);
}

TEST(PlayerLog, FaultsNameTheFileTheOffsetTheCommandAndTheInstruction) {
  struct Case {
    const char* script;
    int status;
    const char* line;  // in the log
  } cases[] = {
      {"label v[1] = 5\nreturn_text\n", kExitFatal,
       "stop: fatal stop after the box \"gosub text の stack が足りません (INIT.SO4)\" at INIT.SO4+0x0010, command "
       "return_text (0x01e): return_text"},
      {"let v[1], 1\n.op 0x3ff, expr 2\n", kExitEnded,
       "undefined command at INIT.SO4+0x0010, opcode 0x3ff (no command): .op 0x03ff, bytes 01 02 00 00 00 00"},
      {"let v[1], 1\nlet v[99999999], 2\n", kExitFatal, "at INIT.SO4+0x0010, command let (0x200): let v[99999999], 2"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Cfg(TestGame::CfgLines());
    ASSERT_TRUE(g.Script("INIT.SO4", c.script));
    EXPECT_EQ(g.Run({"--log", g.dir + "log.txt"}), c.status) << c.script;
    std::string log = g.Read(g.dir + "log.txt");
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

TEST(PlayerLog, TraceNamesPatchedBlockCommands) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "for v[1], 1, 2, 1\nendfor\n"));
  EXPECT_EQ(g.Run({"--log", g.dir + "log.txt", "--trace"}), kExitEnded);
  std::string log = g.Read(g.dir + "log.txt");
  // for has patched endfor's slots before it runs: it still reads by name.
  EXPECT_NE(log.find("trace: INIT.SO4+0x001c: endfor: .op 0x022f, bytes 1c 00 00 00"), std::string::npos) << log;
  EXPECT_NE(log.find("trace: INIT.SO4+0x0000: for v[1], 1, 2, 1\n"), std::string::npos) << log;
}

TEST(PlayerOptions, TicksZeroAndScreenshotChecks) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 5\ndo\nwait 1\nloop 1\n"));
  std::string steps = "none";
  int32_t v1 = -1;
  EXPECT_EQ(g.Run({"--ticks", "0"},
                  [&](Engine& e, Host&) {
                    steps = std::to_string(e.runtime.steps);
                    v1 = e.script.vars.table[1];
                  }),
            kExitTickLimit);
  EXPECT_EQ(steps, "0");
  EXPECT_EQ(v1, 0) << "no instruction ran";
  // A screenshot that cannot be written changes the exit status.
  EXPECT_EQ(g.Run({"--ticks", "2", "--screenshot", g.dir + "no/such/dir/shot.png"}), kExitOutput);
  EXPECT_EQ(g.Run({"--ticks", "2", "--screenshot", g.dir + "shot.PNG"}), kExitTickLimit);
  for (const char* bad : {"shot.jpg", "shot", ".png", "dir/.png"}) {
    std::vector<const char*> argv = {"qelbo", "--screenshot", bad};
    PlayerOptions opt;
    std::string error;
    EXPECT_FALSE(ParsePlayerArgs(3, argv.data(), &opt, &error)) << bad;
    EXPECT_NE(error.find(".png"), std::string::npos) << error;
  }
}

TEST(PlayerCfg, Utf8AndLineEndsAreRead) {
  // テスト: UTF-8 in the file, code page 932 in the engine.
  const std::string caption_utf8 = "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88", caption_cp932 = "\x83\x65\x83\x58\x83\x67";
  struct Case {
    const char* name;
    std::string bom, eol;
  } cases[] = {
      {"UTF-8 with CR LF", "", "\r\n"},
      {"UTF-8 with LF", "", "\n"},
      {"UTF-8 with a byte order mark", "\xef\xbb\xbf", "\r\n"},
  };
  for (const Case& c : cases) {
    TestGame g;
    std::string text = c.bom;
    auto lines = TestGame::CfgLines(caption_utf8);
    lines[17] = "\xe5\x90\x8d";  // 名
    for (const std::string& l : lines) text += l + c.eol;
    g.Text("GAME.cfg", text);
    GameLocation loc;
    std::string why;
    ASSERT_TRUE(LocateGame(g.dir, "", &loc, &why)) << why;
    SettingTexts texts;
    ASSERT_TRUE(ReadSettingSources(loc, &texts, &why)) << why;
    TrimSettings(&texts, loc.base_name);
    GameSettings s;
    ASSERT_TRUE(ParseSettings(texts, &s, &why)) << why;
    EXPECT_EQ(s.caption, caption_cp932) << c.name;
    EXPECT_EQ(s.cdrom_label, "\x96\xbc") << c.name;
    EXPECT_EQ(s.surface_width, 640) << c.name;
    EXPECT_EQ(s.first_script, "INIT.SO4") << c.name;
  }
  // A shipped .cfg in code page 932 stays as it is.
  TestGame g;
  g.Cfg(TestGame::CfgLines(caption_cp932));
  GameLocation loc;
  std::string why;
  ASSERT_TRUE(LocateGame(g.dir, "", &loc, &why));
  SettingTexts texts;
  ASSERT_TRUE(ReadSettingSources(loc, &texts, &why));
  TrimSettings(&texts, loc.base_name);
  EXPECT_EQ(std::string(texts.value[1]), caption_cp932);
}

}  // namespace
