// No usable display means a headless run, with one note; SDL's invisible
// drivers answer boxes with their defaults. Neither ever waits for a player.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/logger.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_host_impl.h"
#include "test_player_game.h"

namespace {

// The environment variables a test changes, put back afterwards.
struct SavedEnv {
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<std::string> unset_names;
  void Unset(const char* name) {
    if (const char* v = getenv(name))
      saved.emplace_back(name, v);
    else
      unset_names.push_back(name);
    unsetenv(name);
  }
  ~SavedEnv() {
    for (auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
  }
};

// A box that waits for a Yes or No, then a value to show the run went on.
constexpr const char* kAsks = "message_box v[1], 4, \"Go on?\"\nlabel v[2] = 1\ndo\nwait 1\nloop 1\n";

int RunWithSdl(TestGame& g, std::string* log) {
  std::vector<const char*> argv = {"qelbo", "--ticks", "20", "--log", nullptr, g.dir.c_str()};
  std::string path = g.dir + "log.txt";
  argv[4] = path.c_str();
  PlayerOptions opt;
  std::string error;
  EXPECT_TRUE(ParsePlayerArgs(static_cast<int>(argv.size()), argv.data(), &opt, &error)) << error;
  int v1 = -1, v2 = -1;
  opt.at_end = [&](Engine& e, Host&) {
    v1 = e.script.vars.table[1];
    v2 = e.script.vars.table[2];
  };
  int status = RunPlayer(opt, CreateSdlHost);
  *log = g.Read(path);
  EXPECT_EQ(v1, kIdNo) << "the box's default, the button that backs out";
  EXPECT_EQ(v2, 1) << "the run went on after the box";
  return status;
}

TEST(SdlFallback, NoDisplayPlaysHeadlessWithANote) {
  SavedEnv env;
  for (const char* n : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) env.Unset(n);
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", kAsks));
  std::string log;
  EXPECT_EQ(RunWithSdl(g, &log), kExitTickLimit);
  EXPECT_NE(log.find("no usable display: playing headless"), std::string::npos) << log;
  EXPECT_NE(log.find("box: caption \"Test Game\" text \"Go on?\""), std::string::npos) << log;
  // Headless: the virtual clock, so 20 steps are 320 ms of it.
  EXPECT_NE(log.find("after 20 steps"), std::string::npos) << log;
}

TEST(SdlFallback, InvisibleDriversAnswerBoxesByDefault) {
  // The test environment asks for the dummy driver by name.
  ASSERT_STREQ(getenv("SDL_VIDEODRIVER"), "dummy");
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", kAsks));
  std::string log;
  EXPECT_EQ(RunWithSdl(g, &log), kExitTickLimit);
  EXPECT_EQ(log.find("playing headless"), std::string::npos) << log;
  EXPECT_NE(log.find("answer no (default: no one sees boxes under the dummy driver)"), std::string::npos) << log;
}

}  // namespace
