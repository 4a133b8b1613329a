// The settings: .cfg line order and '*', the game's string table, the
// built-in table, and the checks that fail InitPre.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "runtime/pe_strings.h"
#include "runtime/runtime_state.h"
#include "runtime/settings.h"
#include "test_player_game.h"
#include "test_settings_pe.h"

namespace {

// Follows the settings from their source to the parsed result. Some tests call the steps one by
// one, in the order LocateGame, ReadSettingSources, TrimSettings, ParseSettings; others start a
// whole game with TestGame::Run and look at the engine, the exit status or the log. The map built
// here numbers its entries from 1, as the settings are numbered, and feeds the executable tests,
// which damage or thin it out before use.
std::map<uint32_t, std::u16string> ShippedStrings() {
  std::map<uint32_t, std::u16string> m;
  const char16_t* v[18] = {u"ＰＥ Game", u"320",   u"200",          u"100",  u"100",   u"INIT.SO4",
                           u"*.DAT",     u"*.LST", u"2:\\S\\Path",  u"1280", u"960",   u"*.VER",
                           u"1280",      u"960",   u"2:\\S\\CDROM", u"cap",  u"label", u"*.TAG"};
  for (uint32_t n = 1; n <= 18; ++n) m[n] = v[n - 1];
  return m;
}

TEST(SettingsCfg, LineOrderAndStarReplacement) {
  TestGame g;
  auto lines = TestGame::CfgLines("* caption");
  lines[6] = "*.DAT";           // setting 7
  lines[7] = "*.LST";           // setting 8
  lines[8] = "TAGFILE";         // line 9: setting 18
  lines[9] = "2:\\X\\Path";     // line 10: setting 9
  lines[17] = "label\x01tail";  // trimmed at the control character
  // The file's base name is what replaces '*' below, so "*.DAT" must become "MOLPE.DAT".
  g.Cfg(lines, "MOLPE.cfg");
  GameLocation loc;
  std::string why;
  ASSERT_TRUE(LocateGame(g.dir, "", &loc, &why)) << why;
  EXPECT_EQ(loc.base_name, "MOLPE");
  SettingTexts s;
  ASSERT_TRUE(ReadSettingSources(loc, &s, &why)) << why;
  // Trimming needs the base name found by LocateGame and must come before parsing, since it fills
  // in the stars and cuts the tails that ParseSettings would otherwise take as text.
  TrimSettings(&s, loc.base_name);
  EXPECT_STREQ(s.value[1], "MOLPE caption");
  EXPECT_STREQ(s.value[7], "MOLPE.DAT");
  EXPECT_STREQ(s.value[8], "MOLPE.LST");
  EXPECT_STREQ(s.value[18], "TAGFILE");
  EXPECT_STREQ(s.value[9], "2:\\X\\Path");
  EXPECT_STREQ(s.value[17], "label");
  GameSettings gs;
  ASSERT_TRUE(ParseSettings(s, &gs, &why)) << why;
  EXPECT_EQ(gs.caption, "MOLPE caption");
  EXPECT_EQ(gs.archive_tag, "TAGFILE");
  EXPECT_EQ(gs.install_key, "2:\\X\\Path");
  EXPECT_EQ(gs.cdrom_label, "label");
  EXPECT_EQ(gs.surface_width, 640);
  EXPECT_EQ(gs.saved_vars, 1000);
  EXPECT_EQ(gs.glyph_height, 960);
}

TEST(SettingsCfg, StarsInsideDoubleByteCharactersStayAndCutsKeepCharactersWhole) {
  SettingTexts s;
  // 0x81 0x2A is one double-byte character whose trail byte is '*'.
  std::strcpy(s.value[1], "\x81*x*");
  std::string long_name(300, 'N');
  // Two stars ask for 600 characters, so the bound has to hold across repeated replacements, not
  // just for one.
  std::strcpy(s.value[2], "**");
  TrimSettings(&s, long_name);
  // The first three bytes stay and the last star grows to 300 characters; of those 303 bytes, 255
  // fit before the NUL.
  EXPECT_STREQ(s.value[1], ("\x81*x" + long_name).substr(0, 255).c_str());
  EXPECT_EQ(std::strlen(s.value[2]), 255u);  // bounded by its 256-byte buffer
}

TEST(SettingsCfg, NamesEndAtAControlCharacterOnly) {
  SettingTexts s;
  // ParseSettings checks the table as a whole, so valid values are put in first and only the
  // settings under test are changed.
  for (int n = 1; n <= 18; ++n) std::strcpy(s.value[n], ShippedSetting(n));
  // Where char is signed, the lead byte 0x83 is negative, and a plain "less than space" test would
  // take it for a control character and empty the name.
  std::strcpy(s.value[7], "\x83\x51.DAT");  // starts with a double-byte character
  s.value[8][0] = 0;
  // Only the first byte is changed. The rest of the old text still follows it, so an empty result
  // shows that the cut happens at the first control character.
  s.value[18][0] = '\r';
  TrimSettings(&s, "MOLPE");
  GameSettings gs;
  std::string why;
  ASSERT_TRUE(ParseSettings(s, &gs, &why)) << why;
  EXPECT_EQ(gs.archive_data, "\x83\x51.DAT");
  EXPECT_EQ(gs.archive_list, "");
  EXPECT_EQ(gs.archive_tag, "");
}

TEST(SettingsCfg, NumericChecks) {
  struct Case {
    int n;
    const char* value;
    bool ok;
  } cases[] = {
      {2, "640", true},     {2, "0", false},        {3, "abc", false}, {4, "-1", false},      {5, "0", true},
      {10, "99999", false}, {4, "99999999", false}, {14, "1", true},   {5, "16770000", false}};  // 4 and 5 together ask
                                                                                                 // too much
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the built-in values, so a refusal comes from the one
    // changed setting, alone or combined with the built-in ones.
    SettingTexts s;
    for (int n = 1; n <= 18; ++n) std::strcpy(s.value[n], ShippedSetting(n));
    std::strcpy(s.value[c.n], c.value);
    std::string why;
    GameSettings gs;
    EXPECT_EQ(ParseSettings(s, &gs, &why), c.ok) << c.n << "=" << c.value << ": " << why;
  }
}

TEST(SettingsExe, ReadFromTheGamesStringTable) {
  TestGame g;
  // The executable's base name stands in for '*', which is why entry 12, "*.VER", is expected as
  // MOLPE.VER.
  g.File("MOLPE.EXE", BuildPeWithStrings(ShippedStrings()));
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  std::string caption, version;
  int status = g.Run({}, [&](Engine& e, Host&) {
    caption = e.runtime.settings.caption;
    version = e.runtime.settings.version_file;
    EXPECT_EQ(e.runtime.game.source, "exe");
    EXPECT_EQ(e.runtime.window.surface_w, 320);
  });
  EXPECT_EQ(status, kExitEnded);
  // The table holds UTF-16 while the engine keeps the caption in code page 932, so it is converted
  // once more for comparison with this UTF-8 literal.
  EXPECT_EQ(Cp932ToUtf8(caption), "ＰＥ Game");
  EXPECT_EQ(version, "MOLPE.VER");
}

TEST(SettingsExe, MissingEntryTwelveFailsInitPre) {
  TestGame g;
  auto strings = ShippedStrings();
  // Block 1 still exists for the other entries, so the image carries a zero-length slot for 12,
  // and that must count as missing.
  strings.erase(12);
  g.File("MOLPE.EXE", BuildPeWithStrings(strings));
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  std::string log_path = g.dir + "log.txt";
  EXPECT_EQ(g.Run({"--log", log_path}), kExitNoStart);
  std::string log = g.Read(log_path);
  EXPECT_NE(log.find("caption \"qelbo\" text \"初期化に失敗しました(InitPre)\""), std::string::npos) << log;
  EXPECT_NE(log.find("entry 12 is missing"), std::string::npos) << log;
}

TEST(SettingsExe, DamagedExecutablesFailWithAReason) {
  std::vector<uint8_t> good = BuildPeWithStrings(ShippedStrings());
  PeStringTable t;
  std::string why;
  ASSERT_TRUE(ReadPeStringTable(good.data(), good.size(), &t, &why)) << why;
  // The two blocks have 32 slots, but the empty ones are not entries.
  EXPECT_EQ(t.size(), 18u);
  // Cut short at every length, and with the resource size and a string length
  // made huge: each is refused or read within the image.
  for (size_t n = 0; n < good.size(); n += 7) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    // The result is not checked, because either outcome is acceptable for a cut image.
    ReadPeStringTable(cut.data(), cut.size(), &t, &why);
  }
  std::vector<uint8_t> bad = good;
  // So close to 2^32, a 32-bit sum would wrap: adding the 24 bytes of signature and file header
  // gives 8, which looks like a valid offset.
  PePut32(bad, 0x3c, 0xFFFFFFF0u);
  EXPECT_FALSE(ReadPeStringTable(bad.data(), bad.size(), &t, &why));
  bad = good;
  PePut32(bad, 0x58 + 96 + 16, 0x7FFFFFFFu);  // resource RVA nowhere
  EXPECT_FALSE(ReadPeStringTable(bad.data(), bad.size(), &t, &why));

  TestGame g;
  // 0x210 bytes keep the headers whole but only the first 16 bytes of the resource section, the
  // root directory's header without its entry.
  std::vector<uint8_t> broken(good.begin(), good.begin() + 0x210);
  g.File("MOLPE.EXE", broken);
  g.File("OTHER.EXE", broken);
  // A directory holding only damaged executables falls back to the built-in
  // table, an executable named with --exe does not.
  EXPECT_EQ(g.Run({"--exe", "molpe.exe"}), kExitNoStart);
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  std::string source;
  EXPECT_EQ(g.Run({}, [&](Engine& e, Host&) { source = e.runtime.game.source; }), kExitEnded);
  EXPECT_EQ(source, "builtin");
}

// A .cfg that is there but cannot be read stops start-up with its reason on
// stderr and in the log, never a silent fall-back to the built-in settings.
TEST(SettingsCfg, UnreadableCfgIsRefusedWithItsReason) {
  // Each make function puts a different obstacle at the path of the .cfg. An ASSERT that fails
  // inside one returns from that function only, and the test goes on.
  struct Case {
    const char* what;
    void (*make)(const std::string& cfg);
    const char* reason;
  } cases[] = {
      {"FIFO", [](const std::string& cfg) { ASSERT_EQ(mkfifo(cfg.c_str(), 0644), 0); }, "it is a FIFO"},
      {"directory", [](const std::string& cfg) { ASSERT_TRUE(std::filesystem::create_directory(cfg)); },
       "it is a directory"},
      {"symlink loop", [](const std::string& cfg) { std::filesystem::create_symlink(cfg, cfg); },
       "loop of symbolic links"},
      {"dangling symlink", [](const std::string& cfg) { std::filesystem::create_symlink(cfg + ".gone", cfg); },
       "symbolic link to nothing"},
      {"over the size cap",
       [](const std::string& cfg) {
         std::ofstream(cfg) << "Test Game\r\n";
         // The limit is passed by one byte, 1048577 in all; the file starts with a plausible line,
         // so its size is the only obstacle.
         std::filesystem::resize_file(cfg, (1u << 20) + 1);
       },
       "more than the limit"},
  };
  for (const Case& c : cases) {
    TestGame g;
    // With this script in place the built-in settings would be enough to start, so a refusal
    // cannot be put down to a missing script.
    ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
    const std::string cfg = g.dir + "GAME.cfg";
    c.make(cfg);
    const std::string log_path = g.dir + "log.txt";
    testing::internal::CaptureStderr();
    int status = g.Run({"--log", log_path});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, kExitNoStart) << c.what;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err;
    EXPECT_NE(g.Read(log_path).find(c.reason), std::string::npos) << c.what;
    EXPECT_NE(err.find("GAME.cfg"), std::string::npos) << c.what;
  }
}

TEST(SettingsBuiltin, UsedWithoutCfgOrExecutable) {
  TestGame g;
  ASSERT_TRUE(g.Script("INIT.SO4", "label v[1] = 1\n"));
  std::string caption;
  // The directory holds nothing but the script, so the caption cannot have come from a file name.
  EXPECT_EQ(g.Run({}, [&](Engine& e, Host&) { caption = e.runtime.settings.caption; }), kExitEnded);
  EXPECT_EQ(caption, "MOLPE");
}

}  // namespace
