// The file layer on a real temporary directory: game names in CP932 with
// backslashes and any case find the files of a Linux disk; writes go to the
// writable directory only and replace files whole or not at all.
#include <gtest/gtest.h>

#include "test_storage_fixture.h"

namespace {

std::string ReadAll(DiskFileSystem& fs, const char* name) {
  int h = fs.Open(name, kFileAccessRead);
  if (h == kInvalidFile) return "<none>";
  uint64_t size = 0;
  fs.Size(h, &size);
  std::string s(size, '\0');
  bool ok = fs.Read(h, s.data(), s.size());
  fs.Close(h);
  return ok ? s : "<read failed>";
}

TEST(FilesNames, GameNamesFindDiskFilesWhateverTheirCase) {
  StorageFixture f;
  f.Put(f.game + "/data/BG01.bmp", "bg");
  f.Put(f.game + "/data/a.txt", "lower");
  f.Put(f.game + "/data/A.TXT", "upper");
  f.Put(f.game + "/背景/表.txt", "sjis");  // 表 is 0x95 0x5C in code page 932
  f.e.storage.drive_dir['D' - 'A'] = f.root + "/cd";
  f.Put(f.root + "/cd/SE/GO.WAV", "cd");
  DiskFileSystem& fs = Files(f.e);
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"DATA\\Bg01.BMP", "bg"},
      {"data/bg01.bmp", "bg"},
      {"C:\\DATA\\BG01.BMP", "bg"},
      {"\\data\\.\\..\\data\\BG01.BMP. ", "bg"},  // dots, spaces and ".." as Windows takes them
      {"DATA\\a.txt", "lower"},                   // the exact name first
      {"DATA\\A.TXT", "upper"},
      {"DATA\\a.TXT", "upper"},  // otherwise the first in sorted order
      {"\x94\x77\x8c\x69\\\x95\x5c.TXT", "sjis"},
      {"d:\\se\\go.wav", "cd"},
      {"E:\\SE\\GO.WAV", "<none>"},  // no such drive
      {"\\\\server\\share\\x", "<none>"},
      {"DATA\\BG01.BMP\\X", "<none>"},
      {"DATA", "<none>"},  // a directory is not a file
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(fs, c.name), c.want) << c.name;
}

TEST(FilesNames, WritesGoToTheWritableDirectoryAndReadsSeeThemFirst) {
  StorageFixture f;
  f.Put(f.game + "/Save/GAME1.DAT", "old");
  f.Put(f.game + "/RW.DAT", "abc");
  DiskFileSystem& fs = Files(f.e);
  EXPECT_EQ(ReadAll(fs, "SAVE\\game1.dat"), "old");
  int h = fs.Create("save\\Game1.dat");
  ASSERT_NE(h, kInvalidFile);
  ASSERT_TRUE(fs.Write(h, "new", 3));
  ASSERT_TRUE(fs.Close(h));
  // The game directory is untouched; the copy takes the game's spelling.
  EXPECT_EQ(f.Get(f.game + "/Save/GAME1.DAT"), "old");
  EXPECT_EQ(f.Get(f.save + "/Save/GAME1.DAT"), "new");
  EXPECT_EQ(ReadAll(fs, "SAVE\\GAME1.DAT"), "new");
  // A new name in the root, and one in a directory that exists nowhere.
  h = fs.Create("\x83\x5a\x81\x5b\x83\x75.DAT");  // セーブ.DAT
  ASSERT_NE(h, kInvalidFile);
  ASSERT_TRUE(fs.Close(h));
  EXPECT_TRUE(f.Has(f.save + "/セーブ.DAT"));
  EXPECT_TRUE(fs.Exists("\x83\x5a\x81\x5b\x83\x75.dat"));  // the listing cache saw the create
  EXPECT_EQ(fs.Create("NOWHERE\\X.DAT"), kInvalidFile);
  // Read-write access works on a copy.
  h = fs.Open("rw.dat", kFileAccessReadWrite);
  ASSERT_NE(h, kInvalidFile);
  EXPECT_TRUE(fs.Write(h, "X", 1));
  fs.Close(h);
  EXPECT_EQ(f.Get(f.game + "/RW.DAT"), "abc");
  EXPECT_EQ(f.Get(f.save + "/RW.DAT"), "Xbc");
  EXPECT_TRUE(fs.Delete("RW.DAT"));
  EXPECT_EQ(ReadAll(fs, "RW.DAT"), "abc");
  EXPECT_FALSE(fs.Delete("RW.DAT"));  // the game's own file stays
}

TEST(FilesNames, AFailedWriteOrCommitKeepsTheOldFile) {
  StorageFixture f;
  f.Put(f.save + "/KEEP.DAT", "precious");
  DiskFileSystem& fs = Files(f.e);
  int h = fs.Create("KEEP.DAT");
  ASSERT_NE(h, kInvalidFile);
  f.files.disk_space = 5;
  EXPECT_FALSE(fs.Write(h, "0123456789", 10));  // the disk fills half-way
  fs.Discard(h);
  f.files.disk_space = -1;
  h = fs.Create("KEEP.DAT");
  ASSERT_TRUE(fs.Write(h, "0123456789", 10));
  f.files.commit.fail = 1;
  EXPECT_FALSE(fs.Commit(h));
  fs.Discard(h);
  EXPECT_EQ(f.Get(f.save + "/KEEP.DAT"), "precious");
  EXPECT_EQ(StorageFixture::Tree(f.save), std::vector<std::string>{"KEEP.DAT"});
  // A short read is a failure.
  h = fs.Open("KEEP.DAT", kFileAccessRead);
  char buf[16];
  EXPECT_FALSE(fs.Read(h, buf, sizeof(buf)));
  fs.Close(h);
}

TEST(FilesNames, GameIdIsStableAndSafe) {
  std::string a = GameId("/games/Molpe Deluxe", "MOLPE");
  EXPECT_EQ(a, GameId("/games/Molpe Deluxe/", "molpe"));
  EXPECT_NE(a, GameId("/other/Molpe Deluxe", "MOLPE"));
  EXPECT_EQ(a.rfind("molpe-deluxe-molpe-", 0), 0u) << a;
  EXPECT_EQ(a.find('/'), std::string::npos);
  EXPECT_EQ(GameId("/", "").rfind("game-", 0), 0u);
}

}  // namespace
