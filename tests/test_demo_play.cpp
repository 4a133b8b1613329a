// The bundled demo played headless with its input file: the pictures at
// chosen steps match the stored ones pixel for pixel, and the close box
// ends it in order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/main_window.h"
#include "runtime/player.h"
#include "runtime/present.h"
#include "runtime/settings.h"
#include "runtime/shutdown.h"
#include "runtime/startup.h"
#include "test_present_png.h"

namespace {

const std::string kDemo = QELBO_DEMO_DIR;
const std::string kSource = QELBO_DEMO_SOURCE;

struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/qelbo-demo-XXXXXX";
    const char* d = mkdtemp(tmpl);
    path = d ? d : "/tmp";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

int Play(std::vector<std::string> args) {
  std::vector<std::string> all = {"qelbo", "--headless", "--input", kSource + "play.input"};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back(kDemo);
  std::vector<const char*> argv;
  for (const std::string& a : all) argv.push_back(a.c_str());
  PlayerOptions opt;
  std::string error;
  if (!ParsePlayerArgs(static_cast<int>(argv.size()), argv.data(), &opt, &error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  return RunPlayer(opt, nullptr);
}

}  // namespace

// One headless run of the demo that writes the composed picture after the
// chosen steps, fed its input file the way the player feeds it.
class ShotClient : public HostClient {
 public:
  ShotClient(Engine& e, std::vector<int> steps, std::string dir) : e_(e), steps_(std::move(steps)), dir_(dir) {}
  void HandleEvent(const HostEvent& ev) override {
    MainWndProc(e_, ev);
    if (ev.kind != HostEventKind::kTimer || ev.code != 100) return;
    ++step_;
    for (int s : steps_) {
      std::string why;
      if (s == step_ && !WriteScreenshot(e_, Path(s), &why)) ADD_FAILURE() << why;
    }
    if (step_ >= steps_.back()) e_.host.events->PostQuit(0);
  }
  std::string Path(int step) const { return dir_ + "/step-" + std::to_string(step) + ".png"; }

 private:
  Engine& e_;
  std::vector<int> steps_;
  std::string dir_;
  int step_ = 0;
};

TEST(DemoPlay, PicturesAtEachSceneMatchTheStoredOnes) {
  // Steps: the sky faded in; windows, fills and copies; a transition half
  // way; after the transitions; dusk; dawn; night; the story's first page,
  // its choice, the second option highlighted, the route taken, the end.
  const std::vector<int> steps = {110, 290, 600, 990, 1036, 1066, 1340, 1415, 1440, 1485, 1540, 1600};
  TempDir tmp;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  HeadlessHost host;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  host.log = &e.log;
  std::string why;
  ASSERT_TRUE(LocateGame(kDemo, "", &e.runtime.game, &why)) << why;
  e.storage.game_dir = e.runtime.game.dir;
  e.storage.save_dir = tmp.path;
  std::ifstream in(kSource + "play.input");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<InputLine> input;
  ASSERT_TRUE(ParseInputScript(text, "play.input", &input, &why)) << why;
  size_t next = 0;
  host.before_tick = [&](HeadlessHost& h, uint64_t n) {
    while (next < input.size() && input[next].step <= n + 1) h.InjectEvent(input[next++].event);
  };
  ShotClient client(e, steps, tmp.path);
  EXPECT_EQ(WinMain(e, client), 0);
  Shutdown(e);

  for (int step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    PngPicture got, want;
    ASSERT_TRUE(ReadPng(client.Path(step), &got, &why)) << why;
    ASSERT_TRUE(ReadPng(kSource + "expected/step-" + std::to_string(step) + ".png", &want, &why)) << why;
    ASSERT_EQ(got.width, 640);
    ASSERT_EQ(got.height, 480);
    ASSERT_EQ(want.width, got.width);
    ASSERT_EQ(want.height, got.height);
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x)
        if (got.At(x, y) != want.At(x, y) && differ++ == 0) {
          first_x = x;
          first_y = y;
        }
    EXPECT_EQ(differ, 0) << "first at (" << first_x << ", " << first_y << ")";
  }
}

TEST(DemoPlay, ThePlayersScreenshotIsTheSamePicture) {
  TempDir tmp;
  std::string shot = tmp.path + "/shot.png";
  ASSERT_EQ(Play({"--ticks", "290", "--save-dir", tmp.path, "--screenshot", shot}), kExitTickLimit);
  PngPicture got, want;
  std::string why;
  ASSERT_TRUE(ReadPng(shot, &got, &why)) << why;
  ASSERT_TRUE(ReadPng(kSource + "expected/step-290.png", &want, &why)) << why;
  EXPECT_EQ(got.width, want.width);
  EXPECT_TRUE(got.bgr == want.bgr);
}

TEST(DemoPlay, TheCloseBoxEndsItInOrder) {
  TempDir tmp;
  std::string log = tmp.path + "/demo.log";
  std::string vars = tmp.path + "/vars.txt";
  EXPECT_EQ(Play({"--save-dir", tmp.path, "--log", log, "--dump-vars", vars}), kExitEnded);
  std::ifstream f(log);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("the game ended after 1611 steps"), std::string::npos) << text;
  EXPECT_EQ(text.find("error"), std::string::npos) << text;
  // The menu event saw the close box and the last scene was reached.
  std::ifstream v(vars);
  std::string dump((std::istreambuf_iterator<char>(v)), std::istreambuf_iterator<char>());
  dump.insert(dump.begin(), '\n');
  EXPECT_NE(dump.find("\n13 65534\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\n20 6\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\n40 2\n"), std::string::npos) << dump;  // the story went home
}

TEST(DemoPlay, ThePlayerFindsTheBuiltDemo) {
  std::string dir = FindDemoDir("qelbo");
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::exists(dir + "/DEMO.cfg")) << dir;
  EXPECT_TRUE(std::filesystem::exists(dir + "/DEMO.DAT")) << dir;
}
