// The demo in a real (dummy-driver) window: the player's screenshot and the
// picture the window was last handed are the stored headless picture.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_host_impl.h"
#include "runtime/player.h"
#include "test_present_png.h"

// Plays recorded input for a fixed number of ticks, then compares two captures, the one from
// --screenshot and one taken through the host in at_end, with the same stored picture.
TEST(PresentDemo, TheWindowShowsWhatHeadlessRunsShow) {
  // mkdtemp overwrites the X's in place, so this must be a writable array.
  char tmpl[] = "/tmp/qelbo-sdl-demo-XXXXXX";
  const char* d = mkdtemp(tmpl);
  ASSERT_NE(d, nullptr);
  std::string dir = d;
  std::string shot = dir + "/end.png";
  std::string source = QELBO_DEMO_SOURCE;
  // The tick count and the step number in the expected picture's name must change together.
  std::vector<std::string> args = {"qelbo",        "--ticks", "110",        "--input", source + "play.input",
                                   "--screenshot", shot,      "--save-dir", dir,       QELBO_DEMO_DIR};
  // These pointers borrow from the strings in args, which must stay unchanged while argv is used.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  PlayerOptions opt;
  std::string why;
  ASSERT_TRUE(ParsePlayerArgs(static_cast<int>(argv.size()), argv.data(), &opt, &why)) << why;
  std::string shown;
  bool windowed = false;
  // The cast gives null for any other host, leaving windowed false so that the picture checks are
  // skipped.
  opt.at_end = [&](Engine&, Host& host) {
    auto* sdl = dynamic_cast<SdlHost*>(&host);
    windowed = sdl != nullptr;
    if (sdl) sdl->SaveScreenshot(&shown);
  };
  EXPECT_EQ(RunPlayer(opt, CreateSdlHost), kExitTickLimit);
  if (!windowed) GTEST_SKIP() << "no SDL video driver";

  PngPicture want, got, window;
  ASSERT_TRUE(ReadPng(source + "expected/step-110.png", &want, &why)) << why;
  ASSERT_TRUE(ReadPng(shot, &got, &why)) << why;
  ASSERT_TRUE(ReadPng(shown, &window, &why)) << why;
  EXPECT_EQ(got.width, want.width);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel vectors.
  EXPECT_TRUE(got.bgr == want.bgr) << "--screenshot in a window";
  EXPECT_EQ(window.width, want.width);
  EXPECT_TRUE(window.bgr == want.bgr) << "the window's own picture";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
