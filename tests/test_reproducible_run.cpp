// A headless run repeats byte for byte: the calendar, the seed taken from
// it, the timer event, the picture and the sound all follow the virtual
// clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/wav.h"
#include "test_player_game.h"

namespace {

constexpr const char* kGame = R"(
    seed_random -1
    get_time v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]
    random v[9], 0, 32767
    load_wav 7, "tone.wav"
    play_wav 7, 1
    timer_event @tick
    wait 100000
  tick:
    label v[11] = v[11] + 1
    random v[12], 1, 254
    set_palette_rgb v[12], v[12], 255 - v[12], v[9] & 255
    cls 0, v[12], 0, v[11] * 8, v[12], 8, 8
    get_time_ms v[13]
    return_event
)";

struct Outputs {
  int status = -1;
  std::string log, vars, shot, audio;
};

Outputs Play(const TestGame& g, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--ticks",          "40",          "--trace",          "--log",
                                   g.dir + "log.txt",  "--dump-vars", g.dir + "vars.txt", "--screenshot",
                                   g.dir + "shot.png", "--save-dir",  g.dir + "save",     "--audio-out",
                                   g.dir + "out.wav"};
  args.insert(args.end(), extra.begin(), extra.end());
  Outputs o;
  o.status = g.Run(args);
  o.log = g.Read(g.dir + "log.txt");
  o.vars = g.Read(g.dir + "vars.txt");
  o.shot = g.Read(g.dir + "shot.png");
  o.audio = g.Read(g.dir + "out.wav");
  return o;
}

int32_t VarOf(const std::string& dump, int n) {
  std::string key = "\n" + std::to_string(n) + " ";
  size_t at = ("\n" + dump).find(key);
  return at == std::string::npos ? 0 : std::stoi(dump.substr(at + key.size() - 1));
}

}  // namespace

TEST(ReproducibleRun, TheSameRunTwiceGivesTheSameBytesAndDateSetsTheCalendar) {
  TestGame g;
  g.Cfg(TestGame::CfgLines());
  ASSERT_TRUE(g.Script("INIT.SO4", kGame));
  std::vector<uint8_t> tone(4000);  // a quarter second of a square wave, 8-bit mono
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 20) % 2 ? 0xA0 : 0x60;
  g.File("TONE.WAV", BuildWaveImage(PcmFormat(1, 16000, 8), tone));
  Outputs a = Play(g), b = Play(g);
  EXPECT_EQ(a.status, kExitTickLimit);
  ASSERT_NE(a.log.find("trace: INIT.SO4"), std::string::npos) << a.log;
  ASSERT_GT(a.shot.size(), 100u);
  EXPECT_GT(VarOf(a.vars, 11), 5);  // the timer event ran
  EXPECT_TRUE(a.log == b.log) << a.log << "\n----\n" << b.log;
  EXPECT_EQ(a.vars, b.vars);
  EXPECT_TRUE(a.shot == b.shot);
  ASSERT_GT(a.audio.size(), 44u + 4 * 768 * 39);
  EXPECT_NE(a.audio.find_first_not_of('\0', 44), std::string::npos);  // the tone sounded
  EXPECT_TRUE(a.audio == b.audio);

  // The headless calendar: 2000-01-01 12:00:00, a Saturday, at the first step.
  const int32_t headless[7] = {2000, 1, 6, 1, 12, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(VarOf(a.vars, i + 1), headless[i]) << "field " << i;

  Outputs d = Play(g, {"--date", "2024-03-03T21:30:15"});
  const int32_t dated[7] = {2024, 3, 0, 3, 21, 30, 15};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(VarOf(d.vars, i + 1), dated[i]) << "field " << i;
  EXPECT_EQ(VarOf(d.vars, 8), VarOf(a.vars, 8));  // the same virtual milliseconds
  EXPECT_NE(VarOf(d.vars, 9), VarOf(a.vars, 9));  // another seed
  EXPECT_FALSE(d.shot == a.shot);
}
