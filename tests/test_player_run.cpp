// The player end to end: exit status, variable dumps, logs and --input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "graphics/window_frame.h"
#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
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
  // Each script sets v[1] to 5 before it ends in its own way. In the "end" case a later line would
  // make it 6, so finding "1 5" also shows that nothing ran after end.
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
  EXPECT_NE(g.Read(g.dir + "log.txt").find("初期化に失敗しました(InitNext)"), std::string::npos);

  // The third argument of Run replaces the game directory, here with a path that was never
  // created.
  TestGame none;
  EXPECT_EQ(none.Run({}, nullptr, none.dir + "missing"), kExitNoStart);

  TestGame bad_input;
  bad_input.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(bad_input.Script("INIT.SO4", "wait 10\n"));
  bad_input.Text("in.txt", "1 key press return\n2 key bounce return\n");
  EXPECT_EQ(bad_input.Run({"--input", bad_input.dir + "in.txt", "--log", bad_input.dir + "log.txt"}), kExitNoStart);
  EXPECT_NE(bad_input.Read(bad_input.dir + "log.txt").find("in.txt:2:"), std::string::npos);
}

// Temporaries of writes killed before their rename are removed at start-up
// when their process is gone; one of a live process stays, and so do files
// that only look alike.
TEST(PlayerRun, StaleTemporariesAreRemovedAtStartUp) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  // The child exists only to supply a process id that is known to be dead. _exit leaves without
  // running exit handlers or flushing the stdio buffers copied from the parent.
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  // Until it is waited for, an ended child keeps its process id and would still look alive to a
  // check by id.
  ASSERT_EQ(waitpid(child, &status, 0), child);  // reaped: the pid is gone
  // The parent process serves as a live process other than this one; the test's own id has a
  // separate case below.
  const std::string dead = std::to_string(child), live = std::to_string(getppid());
  const std::string save = g.dir + "save";
  std::filesystem::create_directories(save + "/SUB");
  // A name counts as a temporary only as .qelbo-tmp-, a process id, a dash and a number. The rows
  // with nothing after the last dash or with an x before the id break that form, so they stay
  // although the id is dead.
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {save + "/.qelbo-tmp-" + dead + "-1", true},
      {save + "/SUB/.qelbo-tmp-" + dead + "-7", true},
      {save + "/.qelbo-tmp-" + live + "-1", false},
      {save + "/.qelbo-tmp-" + std::to_string(getpid()) + "-3", false},
      {save + "/.qelbo-tmp-" + dead + "-", false},
      {save + "/.qelbo-tmp-x" + dead + "-1", false},
      {save + "/SAVE.DAT", false},
  };
  // Text puts g.dir in front of the name, so that prefix is cut off the full path first.
  for (const Case& c : cases) g.Text(c.name.substr(g.dir.size()), "data");
  EXPECT_EQ(g.Run({"--save-dir", save, "--log", g.dir + "log.txt"}), kExitEnded);
  for (const Case& c : cases) EXPECT_EQ(!std::filesystem::exists(c.name), c.removed) << c.name;
  // The count matches the two rows marked true, one of them in a subdirectory, so the search has
  // to descend.
  EXPECT_NE(g.Read(g.dir + "log.txt").find("removed 2 temporary files"), std::string::npos);
}

TEST(PlayerRun, DumpListsEveryNonZeroVariableInOrder) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  // v[2001] is set before v[7], yet the dump must begin with 7: the order is by index, not by time
  // of writing. A variable set to 0 is left out like one never set.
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
  g.Cfg(TestGame::CfgLines("\x83\x65\x83\x58\x83\x67"));  // テスト in code page 932
  // return_text with no gosub before it raises the error box, and the fatal stop follows.
  ASSERT_TRUE(g.Script("INIT.SO4", "return_text\n"));
  EXPECT_EQ(g.Run({"--log", g.dir + "log.txt", "--trace"}), kExitFatal);
  std::string log = g.Read(g.dir + "log.txt");
  // The log is UTF-8 throughout, the game's caption included.
  EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(log)), log);
  EXPECT_NE(log.find("caption \"テスト\""), std::string::npos) << log;
  EXPECT_NE(log.find("gosub text の stack が足りません (INIT.SO4)"), std::string::npos) << log;
  EXPECT_NE(log.find("stop: fatal stop"), std::string::npos) << log;
  EXPECT_NE(log.find("trace: INIT.SO4+0x0000: return_text"), std::string::npos) << log;
  EXPECT_NE(log.find("exit status 1"), std::string::npos) << log;
}

TEST(PlayerRun, ScreenshotIsAPngOfTheMainSurface) {
  TestGame g;
  // The size differs from the 640 x 480 of CfgLines, so a picture of a fixed default size would
  // fail.
  auto lines = TestGame::CfgLines();
  lines[1] = "320";
  lines[2] = "200";
  g.Cfg(lines);
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  EXPECT_EQ(g.Run({"--screenshot", g.dir + "shot.png"}), kExitEnded);
  std::string png = g.Read(g.dir + "shot.png");
  // 8 bytes of signature, 4 of chunk length and 4 of chunk type come before the width at 16 and
  // the height at 20, so 24 bytes cover every read below.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // Width and height in the header chunk, big-endian.
  auto be32 = [&](size_t at) {
    // char may be signed, so each byte goes through uint8_t first. The height 200 is the byte
    // 0xC8, which would otherwise widen to 0xFFFFFFC8.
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
  // Eight commands give ten events, because a key press and a mouse click each become a down and
  // an up.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].step, 1u);  // sorted by step
  EXPECT_EQ(lines[0].event.kind, HostEventKind::kMouseDown);
  EXPECT_EQ(lines[1].event.kind, HostEventKind::kMouseUp);
  EXPECT_EQ(lines[1].event.x, 10);
  // The two lines of step 2 keep their order in the text: move first, then wheel.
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
  // Function keys have consecutive codes: f12 is 0x7B and f16 is 0x7F. f16 is the last name
  // accepted, and an unknown name gives -1.
  EXPECT_EQ(KeyCodeByName("f16"), 0x7F);
  EXPECT_EQ(KeyCodeByName("f17"), -1);
}

}  // namespace

// Record 0 describes the main window: a captioned window with the system
// menu and the minimise and maximise boxes, at the back.
TEST(PlayerRun, WindowZeroIsTheCaptionedMainWindow) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4",
                       "label v[7] = 5\n"
                       "get_window_field v[1], 0, 34\n"
                       "get_window_field v[2], 0, 33\n"
                       "get_window_field v[3], 0, 32\n"
                       "get_window_field v[4], 0, 10\n"
                       "get_window_field v[5], 0, 2\n"
                       "get_window_field v[6], 0, 3\n"));
  std::vector<int32_t> got;
  // Copies v[1] to v[7]; the end iterator at 8 is exclusive.
  EXPECT_EQ(g.Run({}, [&](Engine& e,
                          Host&) { got.assign(e.script.vars.table.begin() + 1, e.script.vars.table.begin() + 8); }),
            kExitEnded);
  // In the order of v[1] to v[7]: the style from field 34, then fields 33, 32 and 10, then width
  // and height from fields 2 and 3. The last 5 is the script's own value, which the queries must
  // leave alone.
  std::vector<int32_t> want = {static_cast<int32_t>(kMainWindowStyle), 0, 0, 1, 640, 480, 5};
  EXPECT_EQ(got, want);
}

// A game that draws from its first instruction: window 0's surface, the
// palette and the stepped transfers are ready when the script starts, and
// the engine tick moves the palette level.
TEST(PlayerRun, GraphicsAreReadyWhenTheFirstScriptRuns) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4",
                       "cls 0, 9, 0, 0, 0, 640, 480\n"
                       "create_window 2, 0, 0, 0, 16, 16, 0, 0\n"
                       "copy 3, -1, 2, 0, 0, 16, 16, 0, 0, 0\n"
                       "label v[5] = 1\n"
                       "let v[1003], 0\n"
                       "let v[1004], 64\n"
                       "wait_palette_fade\n"
                       "label v[6] = 1\n"));
  int width = 0, steps = 0;
  // The callback turns a missing surface into width 0, so the check on 640 fails instead of
  // reading through a null pointer.
  int status = g.Run({"--ticks", "200"}, [&](Engine& e, Host&) {
    const Surface* s = e.graphics.windows[0].surface.get();
    width = s ? s->width : 0;
    steps = static_cast<int>(e.runtime.steps);
  });
  // If the palette level never moved, wait_palette_fade would hold the script until step 200 and
  // the status would be kExitTickLimit.
  EXPECT_EQ(status, kExitEnded);
  EXPECT_EQ(width, 640);
  EXPECT_LT(steps, 200);
}

// Shift+P during a page wait opens the palette window; pressed again it
// closes it.
TEST(PlayerRun, ShiftPTogglesThePaletteWindow) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  // wait_page keeps the script waiting through all ten steps, so every case ends at the tick limit
  // with the page wait still active.
  ASSERT_TRUE(g.Script("INIT.SO4", "wait_page 0\nlabel v[1] = 1\n"));
  struct Case {
    const char* input;
    bool open;
  } cases[] = {
      {"3 key down shift\n3 key press p\n", true},
      {"3 key down shift\n3 key press p\n4 key press p\n", false},
      {"3 key press p\n", false},
      // One step: each line's key state holds while the next is handled.
      {"3 key down shift\n3 key press p\n3 key up shift\n", true},
      {"3 key down shift\n3 key up shift\n3 key press p\n", false},
  };
  for (const Case& c : cases) {
    g.Text("in.txt", c.input);
    // Starts as the opposite of the expected value, so the check below fails if the callback never
    // runs.
    bool open = !c.open;
    EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "10"},
                    [&](Engine& e, Host&) { open = e.graphics.windows[kPaletteWindow].surface != nullptr; }),
              kExitTickLimit)
        << c.input;
    EXPECT_EQ(open, c.open) << c.input;
  }
  // Whatever the run mode: a timed wait, the script running.
  for (const char* script : {"wait 1000\n", "do\nlet_add v[1], v[1], 1\nloop 1\n"}) {
    // Overwrites INIT.SO4 in the same directory; the next Run loads the new script.
    ASSERT_TRUE(g.Script("INIT.SO4", script));
    g.Text("in.txt", cases[0].input);
    bool open = false;
    EXPECT_EQ(g.Run({"--input", g.dir + "in.txt", "--ticks", "10"},
                    [&](Engine& e, Host&) { open = e.graphics.windows[kPaletteWindow].surface != nullptr; }),
              kExitTickLimit);
    EXPECT_TRUE(open) << script;
  }
}

// The three selection work surfaces (windows 256-258) exist from the start,
// of the size of settings 13 and 14, at 8 bits.
TEST(PlayerRun, SelectionSurfacesHaveTheSizeOfSettings13And14) {
  TestGame g;
  auto lines = TestGame::CfgLines();
  // The index in the list equals the setting number, since the caption is setting 0. Both values
  // differ from the 1280 x 960 default and from the main surface's 640 x 480, so neither can pass
  // by accident.
  lines[13] = "300";
  lines[14] = "200";
  g.Cfg(lines);
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  std::vector<std::vector<int32_t>> got;
  EXPECT_EQ(g.Run({},
                  [&](Engine& e, Host&) {
                    for (int n = 256; n < 259; ++n) {
                      const Surface* s = e.graphics.windows[n].surface.get();
                      // A missing surface adds an empty entry, which keeps the positions of the
                      // others and shows in the comparison which window lacks one.
                      got.push_back(s ? std::vector<int32_t>{s->width, s->height, s->depth} : std::vector<int32_t>{});
                    }
                  }),
            kExitEnded);
  std::vector<std::vector<int32_t>> want(3, std::vector<int32_t>{300, 200, 8});
  EXPECT_EQ(got, want);
}
