// The player's --scale option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/player.h"

// Runs argument lists, program name first, through ParsePlayerArgs and compares the outcome. Mode
// words are case-sensitive, fit applies when the option is absent, and a following word such as
// "game" does not disturb the mode. On failure the error must name the option, and the parsed mode
// is not examined.
TEST(PresentOptions, ScaleModesOnTheCommandLine) {
  struct Case {
    std::vector<const char*> argv;
    bool ok;
    ScaleMode mode;
  } cases[] = {
      {{"qelbo"}, true, ScaleMode::kFit},
      {{"qelbo", "--scale", "integer"}, true, ScaleMode::kInteger},
      {{"qelbo", "--scale", "fit", "game"}, true, ScaleMode::kFit},
      {{"qelbo", "--scale", "stretch"}, true, ScaleMode::kStretch},
      {{"qelbo", "--scale", "Stretch"}, false, ScaleMode::kFit},
      {{"qelbo", "--scale", "2"}, false, ScaleMode::kFit},
      {{"qelbo", "--scale"}, false, ScaleMode::kFit},
  };
  for (const Case& c : cases) {
    PlayerOptions opt;
    std::string error;
    bool ok = ParsePlayerArgs(static_cast<int>(c.argv.size()), c.argv.data(), &opt, &error);
    SCOPED_TRACE(c.argv.size() > 2 ? c.argv[2] : "(none)");
    EXPECT_EQ(ok, c.ok) << error;
    if (ok) {
      EXPECT_EQ(opt.scale, c.mode);
    } else {
      EXPECT_NE(error.find("--scale"), std::string::npos) << error;
    }
  }
}
