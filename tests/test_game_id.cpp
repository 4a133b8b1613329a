// One game, one save directory: however the game is named on the command
// line, its id is the same; two games never share one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files/file_system.h"
#include "runtime/runtime_state.h"
#include "runtime/settings.h"
#include "runtime/startup.h"
#include "test_player_game.h"

namespace {

std::string IdOf(const std::string& arg) {
  GameLocation g;
  std::string why;
  EXPECT_TRUE(LocateGame(arg, "", &g, &why)) << arg << ": " << why;
  return g.id;
}

// The working directory for the length of a scope.
struct InDir {
  std::string old = std::filesystem::current_path().string();
  explicit InDir(const std::string& d) { std::filesystem::current_path(d); }
  ~InDir() { std::filesystem::current_path(old); }
};

TEST(GameId, EveryWayOfNamingOneGameGivesOneId) {
  TestGame g;
  g.Cfg(TestGame::CfgLines("Same Caption"), "GAME.cfg");
  std::string dir = g.dir.substr(0, g.dir.size() - 1);  // without the trailing '/'
  std::string name = dir.substr(dir.rfind('/') + 1);
  std::string link = dir + "-link";
  std::filesystem::create_directory_symlink(dir, link);
  std::string id = IdOf(g.dir);
  EXPECT_EQ(id, IdOf(dir));
  EXPECT_EQ(id, IdOf(g.dir + "GAME.cfg"));
  EXPECT_EQ(id, IdOf(link));
  {
    InDir in(g.dir);
    EXPECT_EQ(id, IdOf("."));
    EXPECT_EQ(id, IdOf("GAME.cfg"));
    EXPECT_EQ(id, IdOf("./"));
  }
  {
    InDir in(dir + "/..");
    EXPECT_EQ(id, IdOf(name));
    EXPECT_EQ(id, IdOf(name + "/GAME.cfg"));
  }
  std::filesystem::remove(link);
  EXPECT_EQ(id.find('/'), std::string::npos);
  EXPECT_TRUE(ValidGameId(id)) << id;

  // A second game with the same caption, started as "." too, is another.
  TestGame other;
  other.Cfg(TestGame::CfgLines("Same Caption"), "GAME.cfg");
  InDir in(other.dir);
  EXPECT_NE(id, IdOf("."));
  // Two games in one directory differ by their executable's stem.
  EXPECT_NE(GameId("/games/a", "ONE"), GameId("/games/a", "TWO"));
  EXPECT_EQ(GameId("/games/a", "ONE"), GameId("/games/a", "one"));
}

TEST(GameId, TheOverrideAndThePrintedDirectory) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  std::string seen;
  EXPECT_EQ(g.Run({"--game-id", "moved.game_1"}, [&](Engine& e, Host&) { seen = e.storage.save_dir; }), kExitEnded);
  EXPECT_EQ(seen, DefaultSaveDir("moved.game_1"));
  GameLocation loc;
  std::string why;
  ASSERT_TRUE(LocateGame(g.dir, "", &loc, &why));
  EXPECT_EQ(GameSaveDir(loc, ""), DefaultSaveDir(loc.id));
  EXPECT_EQ(GameSaveDir(loc, "/chosen"), "/chosen");
  for (const char* bad : {"", ".", "..", "a/b", "a b", "\xe6\x97\xa5"}) EXPECT_FALSE(ValidGameId(bad)) << bad;
  // --print-save-dir ends at once with the directory the run would use.
  std::vector<const char*> argv = {"qelbo", "--print-save-dir", "--game-id", "x", g.dir.c_str()};
  PlayerOptions opt;
  ASSERT_TRUE(ParsePlayerArgs(static_cast<int>(argv.size()), argv.data(), &opt, &why));
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunPlayer(opt, nullptr), kExitEnded);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), DefaultSaveDir("x") + "\n");
}

}  // namespace
