// Save games, the snapshot and variable files.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_writer.h"
#include "storage/archive.h"
#include "storage/save_game.h"
#include "test_storage_fixture.h"

namespace {

// Drives the save-game calls both directly and through short scripts, then checks the bytes on
// disk and the variables that come back. An image is 4000 bytes for variables 0-999, then 4 bytes
// for each of the saved_vars variables from 2000 on, then a 260-byte script name. At copies one
// 32-bit slot out of that image in host byte order; memcpy is used because the string's data need
// not be read as aligned integers. The C++ calls return 1 on success, while a script's result
// variable gets 0.
int32_t At(const std::string& image, size_t var_slot) {
  int32_t v;
  std::memcpy(&v, image.data() + 4 * var_slot, 4);
  return v;
}

TEST(SaveGame, ImageLayoutAndWhatALoadRestores) {
  StorageFixture f;
  f.r.saved_vars = 22000;
  f.r.extra_vars = 100;
  ASSERT_TRUE(f.r.Load("save_game \"SAVE\\\\S01.DAT\"\n")) << f.r.error;
  // The directory is made under the game only, yet the save must land in a subdirectory of the
  // same name under the save directory, and the game's own tree must not receive the file.
  std::filesystem::create_directories(f.game + "/save");
  f.r.SetVar(0, 11);
  f.r.SetVar(999, 12);
  f.r.SetVar(1500, 13);
  f.r.SetVar(2000, 14);
  // With saved_vars at 22000 the second range covers 2000 to 23999, so this is its last variable
  // and 24000 is the first one outside.
  f.r.SetVar(2000 + 21999, 15);
  f.r.SetVar(2000 + 22000, 16);  // not saved
  f.r.Steps(1);
  // The streamed message is evaluated only when the assertion fails, so Box(0) is not asked for
  // while there are no boxes.
  ASSERT_EQ(f.host.boxes.size(), 0u) << f.Box(0);
  std::string image = f.Get(f.save + "/save/S01.DAT");
  ASSERT_EQ(image.size(), 92260u);
  EXPECT_EQ(At(image, 0), 11);
  EXPECT_EQ(At(image, 999), 12);
  // Variables 1000-1999 have no place in the image, so slot 1000 holds variable 2000.
  EXPECT_EQ(At(image, 1000), 14);
  EXPECT_EQ(At(image, 1000 + 21999), 15);
  EXPECT_STREQ(image.c_str() + 4000 + 88000, "TEST.SO4");
  EXPECT_FALSE(f.Has(f.game + "/save/S01.DAT"));

  // Change everything, then load: saved variables and the name come back,
  // 1000-1999 and the unsaved ones keep their values.
  for (int v : {0, 999, 1500, 2000, 2000 + 21999, 2000 + 22000}) f.r.SetVar(v, -1);
  std::strcpy(f.e.script.calls.current_script_name, "OTHER.SO4");
  // The case differs from the file on disk, and the lookup must match it all the same.
  ASSERT_EQ(LoadGame(f.e, "save\\s01.dat"), 1);
  EXPECT_EQ(f.r.Var(0), 11);
  EXPECT_EQ(f.r.Var(999), 12);
  EXPECT_EQ(f.r.Var(1500), -1);
  EXPECT_EQ(f.r.Var(2000), 14);
  EXPECT_EQ(f.r.Var(2000 + 21999), 15);
  EXPECT_EQ(f.r.Var(2000 + 22000), -1);
  EXPECT_STREQ(f.e.script.calls.current_script_name, "TEST.SO4");
}

TEST(SaveGame, AFailureHalfWayLeavesTheOldSaveWhole) {
  StorageFixture f;
  f.r.saved_vars = 100;
  ASSERT_TRUE(f.r.Load("save_game \"S.DAT\"\n")) << f.r.error;
  f.r.SetVar(0, 1);
  ASSERT_EQ(SaveGame(f.e, "S.DAT", true), 1);
  std::string old = f.Get(f.save + "/S.DAT");
  // A value unlike the saved 1 makes even a partly replaced file differ from the old bytes.
  f.r.SetVar(0, 2);
  f.files.write.skip = 1;  // the second of the three blocks fails
  f.files.write.fail = 1;
  f.r.Steps(1);
  ASSERT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(f.Box(0), "S.DAT が書き込めません (TEST.SO4)");
  EXPECT_EQ(f.Get(f.save + "/S.DAT"), old);
  // The exact listing also shows that the failed write left no temporary file beside the save.
  EXPECT_EQ(StorageFixture::Tree(f.save), std::vector<std::string>{"S.DAT"});
  // A full disk and a failed commit do no harm either.
  f.files.disk_space = 100;
  // The image needs 4000 + 400 + 260 = 4660 bytes, far more than the 100 on offer.
  EXPECT_EQ(SaveGame(f.e, "S.DAT", false), 0);
  // The space limit has to go before the commit fault is armed, or the next failure could come
  // from the disk check instead.
  f.files.disk_space = -1;
  f.files.commit.fail = 1;
  EXPECT_EQ(SaveGame(f.e, "S.DAT", false), 0);
  EXPECT_EQ(f.Get(f.save + "/S.DAT"), old);
  EXPECT_EQ(StorageFixture::Tree(f.save), std::vector<std::string>{"S.DAT"});
}

TEST(SaveGame, ResultVariablesReportWithoutBoxes) {
  StorageFixture f;
  f.r.saved_vars = 10;
  ASSERT_TRUE(
      f.r.Load("save_game \"NO\\\\DIR\\\\S.DAT\", v[1]\n"
               "save_game \"OK.DAT\", v[2]\n"
               "save_reg v[100], 3, \"NO\\\\DIR\\\\V.DAT\", v[3]\n"
               "save_reg v[100], 3, \"V.DAT\", v[4]\n"
               "save_reg v[100], 99999, \"V2.DAT\", v[5]\n"
               "save_game2 \"SNAP.DAT\", v[6]\n"
               "SetSaveGame2\n"
               "save_game2 \"SNAP.DAT\", v[7]\n"
               "load_reg v[200], \"V.DAT\"\n"))
      << f.r.error;
  // 9 is neither result, so a statement that forgot to write its variable would show; a variable
  // left at 0 would look like success.
  for (int v = 1; v <= 7; ++v) f.r.SetVar(v, 9);
  f.r.SetVar(100, 5);
  f.r.SetVar(101, 6);
  f.r.SetVar(102, 7);
  f.r.Steps(1);
  EXPECT_EQ(f.host.boxes.size(), 0u) << f.Box(0);
  EXPECT_EQ(f.r.Var(1), 1);
  EXPECT_EQ(f.r.Var(2), 0);
  EXPECT_EQ(f.r.Var(3), 1);
  EXPECT_EQ(f.r.Var(4), 0);
  EXPECT_EQ(f.r.Var(5), 1);  // a range past the table is a failure
  EXPECT_EQ(f.r.Var(6), 1);  // no snapshot yet
  EXPECT_EQ(f.r.Var(7), 0);
  EXPECT_EQ(f.r.Var(200), 5);
  EXPECT_EQ(f.r.Var(202), 7);
  // The snapshot file has the layout of an ordinary save: 4000 + 4 * 10 + 260 bytes.
  EXPECT_EQ(f.Get(f.save + "/SNAP.DAT").size(), 4260u + 40u);
  EXPECT_EQ(f.Get(f.save + "/V.DAT").size(), 12u);
}

TEST(SaveGame, ShortOrMissingFilesReplaceNothing) {
  StorageFixture f;
  f.r.saved_vars = 10;
  ASSERT_TRUE(f.r.Load("load_game \"SHORT.DAT\"\n")) << f.r.error;
  f.Put(f.game + "/SHORT.DAT", std::string(4299, '\x01'));  // one byte short of 4300
  f.r.SetVar(5, 42);
  f.r.Steps(1);
  // Had the bytes been copied before the size was checked, this variable would now be 0x01010101.
  EXPECT_EQ(f.r.Var(5), 42);
  ASSERT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(f.Box(0), "SHORT.DAT が読み込めません (TEST.SO4)");
  EXPECT_STREQ(f.e.script.calls.current_script_name, "TEST.SO4");
  // A name without its NUL is cut inside its 260 bytes.
  std::string full(4300, 'N');
  f.Put(f.game + "/FULL.DAT", full);
  // FULL.DAT appeared after the first load had already looked up names, so the cached view is
  // dropped before the next lookup.
  Files(f.e).InvalidateCache();
  ASSERT_EQ(LoadGame(f.e, "FULL.DAT"), 1);
  EXPECT_EQ(std::strlen(f.e.script.calls.current_script_name), 259u);
}

TEST(SaveGame, LoadGameHandsOverToTheRuntime) {
  StorageFixture f;
  f.r.saved_vars = 10;
  ASSERT_TRUE(f.r.Load("SetSaveGame2\nsave_game2 \"G.DAT\"\nload_game \"G.DAT\"\n")) << f.r.error;
  // Variable 1 lies in the range a load restores, so finding the hook's value there afterwards
  // shows that the hook runs after the variables are put back.
  f.e.hooks.finish_load_game = [](Engine& e) {
    e.script.vars.table[1] = e.storage.has_snapshot ? 2 : 1;
    return false;
  };
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(1), 2);  // the hook ran; resetting the snapshot is its business
  EXPECT_EQ(f.host.boxes.size(), 0u);
}

TEST(SaveGame, SaveGamesAndNamesAreFoundInTheArchiveToo) {
  StorageFixture f;
  f.r.saved_vars = 10;
  ASSERT_TRUE(
      f.r.Load("exist_file v[1500], \"start.dat\"\nexist_file v[1501], \"none.dat\"\nload_game \"START.DAT\"\n"))
      << f.r.error;
  std::vector<uint8_t> image(4300, 0);
  image[0] = 77;
  // The name follows 4000 + 4 * 10 bytes of variables; the 12 bytes are 11 characters and the NUL.
  std::memcpy(image.data() + 4040, "OPENING.SO4", 12);
  ArchiveListImages img;
  std::string why;
  ASSERT_TRUE(BuildArchiveList({{"START.DAT", image, {}}}, &img, &why)) << why;
  f.Put(f.game + "/G.DAT", img.data);
  f.Put(f.game + "/G.LST", img.list);
  ASSERT_EQ(OpenArchive(f.e, "G.DAT", "G.LST", nullptr, true), 1);
  f.r.SetVar(1501, 9);
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(1500), 1);  // not part of the save game
  EXPECT_EQ(f.r.Var(1501), 0);
  EXPECT_EQ(f.r.Var(0), 77);
  EXPECT_STREQ(f.e.script.calls.current_script_name, "OPENING.SO4");
  // The monitor keeps the last name given to each statement, spelled as the script wrote it.
  EXPECT_STREQ(f.e.storage.monitor.exist_file, "none.dat");
  EXPECT_STREQ(f.e.storage.monitor.load_game, "START.DAT");
}

}  // namespace
