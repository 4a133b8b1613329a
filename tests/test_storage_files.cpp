// File access by game names: the data directories, the current file and the
// Retry/Cancel boxes.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_writer.h"
#include "platform/vk.h"
#include "runtime/run_modes.h"
#include "storage/archive.h"
#include "storage/registry.h"
#include "test_storage_fixture.h"

namespace {

// Checks how game names become host files: which directory wins, when the archive is asked, and
// what happens when an operation fails. ReadName wraps ReadFileInto and gives the text or a marker
// for failure; its buffer has one zeroed byte beyond cap, so the result is terminated even when
// the read fills all the room. Faults are armed through f.files and box answers are queued
// beforehand, because a call blocks on its box until it has an answer. Without a queued answer the
// host cancels.
std::string ReadName(Engine& e, const char* name, uint32_t skip = 0, uint32_t maximum = 0, size_t cap = 256) {
  std::vector<char> buf(cap + 1, 0);
  if (!ReadFileInto(e, name, buf.data(), cap, skip, maximum)) return "<failed>";
  return buf.data();
}

TEST(StorageFiles, DataDirectoriesAreSearchedInOrderAndDiskBeatsArchive) {
  StorageFixture f;
  f.e.storage.drive_dir['D' - 'A'] = f.root + "/cd";
  f.e.storage.drive_dir['E' - 'A'] = f.root + "/inst";
  f.Put(f.root + "/cd/A.TXT", "cd");
  // A.TXT is in three places, B.TXT in two and C.TXT on disk and in the archive, so each content
  // tells which place was searched first: CD-ROM, install, game, then archive.
  f.Put(f.root + "/inst/A.TXT", "install");
  f.Put(f.root + "/inst/B.TXT", "install");
  f.Put(f.game + "/A.TXT", "game");
  f.Put(f.game + "/B.TXT", "game");
  f.Put(f.game + "/C.TXT", "disk");
  f.Put(f.root + "/cd/\xe8\xa1\xa8.TXT", "trail");  // 表: its trail byte is 0x5C
  f.Put(f.root + "/cd/SUB/Q.TXT", "qualified");
  std::strcpy(f.e.storage.cdrom_dir, "D:\\");
  std::strcpy(f.e.storage.install_dir, "E:\\");
  ArchiveListImages img;
  std::string why;
  ASSERT_TRUE(BuildArchiveList({{"C.TXT", {'a', 'r', 'c'}, {}}, {"Z.TXT", {'z', 'i', 'p'}, {}}}, &img, &why)) << why;
  f.Put(f.game + "/G.DAT", img.data);
  f.Put(f.game + "/G.LST", img.list);
  ASSERT_EQ(OpenArchive(f.e, "G.DAT", "G.LST", nullptr, true), 1);

  EXPECT_EQ(ReadName(f.e, "a.txt"), "cd");
  EXPECT_EQ(ReadName(f.e, "b.txt"), "install");
  EXPECT_EQ(ReadName(f.e, "C.TXT"), "disk");
  EXPECT_EQ(ReadName(f.e, "z.Txt"), "zip");
  EXPECT_EQ(ReadName(f.e, "\x95\x5c.TXT"), "trail");  // not qualified: the directories apply
  EXPECT_EQ(f.host.boxes.size(), 0u);
  // A qualified name is opened unchanged: no directory, no CD-ROM prompt.
  int prompts = 0;
  // Returning false declines the prompt, so the open must fail without a second try.
  f.e.hooks.cdrom_prompt = [&](Engine&, char*, size_t) {
    ++prompts;
    return false;
  };
  // The file does exist under the CD-ROM directory's SUB, so finding it would mean that a
  // directory had been put in front.
  EXPECT_EQ(ReadName(f.e, "SUB\\Q.TXT"), "<failed>");
  EXPECT_EQ(OpenDataFile(f.e, "SUB\\Q.TXT", kFileAccessRead, true), kInvalidFile);
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(OpenDataFile(f.e, "Q.TXT", kFileAccessRead, true), kInvalidFile);
  EXPECT_EQ(prompts, 1);
  // Only the ReadName call raised a box. A declined prompt fails quietly, because the hook takes
  // the place of the host's box.
  ASSERT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(f.Box(0), "SUB\\Q.TXT が open できません (TEST.SO4)");
  EXPECT_EQ(FileExists(f.e, "z.txt"), 1);
  EXPECT_EQ(ExistsOnDisk(f.e, "z.txt"), 0);
  // The disk copy hides this member from reads, but asking the archive alone still finds it.
  EXPECT_EQ(ExistsInArchive(f.e, "c.txt"), 1);
  EXPECT_EQ(FileExists(f.e, "none.txt"), 0);
  CloseArchive(f.e);
  EXPECT_EQ(ReadName(f.e, "z.txt"), "<failed>");
}

TEST(StorageFiles, ReadFileIntoHonoursSkipMaximumAndRoom) {
  StorageFixture f;
  f.Put(f.game + "/N.TXT", "0123456789");
  struct Case {
    uint32_t skip, maximum;
    size_t cap;
    const char* want;
  } cases[] = {
      {0, 0, 256, "0123456789"}, {2, 0, 256, "23456789"}, {2, 3, 256, "234"},
      {2, 100, 256, "23456789"}, {0, 0, 4, "0123"},       {20, 0, 256, ""},
  };
  // A maximum of 0 means no limit. Skipping 20 bytes of a 10-byte file is not a failure: it reads
  // nothing and gives an empty string.
  for (const Case& c : cases) EXPECT_EQ(ReadName(f.e, "N.TXT", c.skip, c.maximum, c.cap), c.want) << c.skip;
}

TEST(StorageFiles, FailuresOfferRetryAndCancel) {
  StorageFixture f;
  f.Put(f.game + "/R.TXT", "retry");
  // Open: both tries of the name fail once; Retry finds it.
  f.files.open.fail = 2;
  f.host.QueueAnswer(kIdRetry);
  EXPECT_EQ(ReadName(f.e, "R.TXT"), "retry");
  ASSERT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(f.Box(0), "R.TXT が open できません (TEST.SO4)");
  EXPECT_EQ(f.host.boxes[0].type, kBoxRetryCancel | kBoxIconWarning);
  // Read: Retry reads from the same place again; Cancel fails.
  f.files.read.fail = 1;
  f.host.QueueAnswer(kIdRetry);
  // The skip of 1 still holds after Retry; starting from the beginning of the file would give
  // "retry".
  EXPECT_EQ(ReadName(f.e, "R.TXT", 1), "etry");
  EXPECT_EQ(f.Box(1), "R.TXT が読み込めません (TEST.SO4)");
  f.files.read.fail = 1;
  EXPECT_EQ(ReadName(f.e, "R.TXT"), "<failed>");
  EXPECT_EQ(f.host.boxes.size(), 3u);
  // Create and write, with and without asking.
  f.files.create.fail = 1;
  // With asking turned off the failure is returned at once, and the box count stays at 3.
  EXPECT_EQ(WriteWholeFile(f.e, "W.DAT", "x", 1, false), 0);
  EXPECT_EQ(f.host.boxes.size(), 3u);
  f.files.create.fail = 1;
  f.host.QueueAnswer(kIdRetry);
  EXPECT_EQ(WriteWholeFile(f.e, "W.DAT", "abc", 3, true), 1);
  EXPECT_EQ(f.Box(3), "W.DAT が create できません (TEST.SO4)");
  f.files.write.fail = 1;
  f.host.QueueAnswer(kIdRetry);
  EXPECT_EQ(WriteWholeFile(f.e, "W.DAT", "defg", 4, true), 1);
  EXPECT_EQ(f.Box(4), "W.DAT が書き込めません (TEST.SO4)");
  // Retry writes the whole content again over the earlier "abc", with nothing doubled or appended.
  EXPECT_EQ(f.Get(f.save + "/W.DAT"), "defg");
  f.files.write.fail = 1;
  EXPECT_EQ(WriteWholeFile(f.e, "W.DAT", "hij", 3, true), 0);  // Cancel
  EXPECT_EQ(f.Get(f.save + "/W.DAT"), "defg");
  // Neither the cancelled write nor the retried ones may leave a temporary file.
  EXPECT_EQ(StorageFixture::Tree(f.save), std::vector<std::string>{"W.DAT"});
  EXPECT_TRUE(f.Has(f.game + "/R.TXT"));
  EXPECT_FALSE(f.Has(f.game + "/W.DAT"));
}

TEST(StorageFiles, OverlongNamesFailWithoutOverflow) {
  StorageFixture f;
  std::string name(300, 'A');
  std::strcpy(f.e.storage.install_dir, std::string(250, 'B').append("\\").c_str());
  EXPECT_EQ(ReadName(f.e, name.c_str()), "<failed>");
  // 250 + 1 + 17 = 268 characters: the name is short enough alone, and only the joined path is too
  // long.
  EXPECT_EQ(WriteWholeFile(f.e, "0123456789ABC.DAT", "x", 1, false), 0);  // InstallDir + name > 259
  EXPECT_EQ(OpenDataFile(f.e, name.c_str(), kFileAccessRead, true), kInvalidFile);
}

TEST(StorageFiles, CdromPromptRetriesTheNewLocationAndRemembersIt) {
  StorageFixture f;
  f.e.storage.drive_dir['Q' - 'A'] = f.root + "/cd";
  f.Put(f.root + "/cd/MOVIE/OP.AVI", "op");
  // R: has no directory mapped to it, so the first open fails and leads to the prompt.
  std::strcpy(f.e.storage.cdrom_dir, "R:\\MOVIE\\");
  f.e.storage.cdrom.registry_key = "2:\\SOFTWARE\\Game\\CDROM";
  f.e.hooks.cdrom_prompt = [](Engine& e, char* dir, size_t cap) {
    EXPECT_EQ(RunMode(e), RunModeId::kHalt);
    // The answer lacks the closing backslash, which has to be added before a file name can be
    // joined to it.
    CopyName(dir, cap, "q:\\movie");
    return true;
  };
  int h = OpenDataFile(f.e, "OP.AVI", kFileAccessRead, true);
  EXPECT_NE(h, kInvalidFile);
  Files(f.e).Close(h);
  EXPECT_STREQ(f.e.storage.cdrom_dir, "q:\\movie\\");
  char value[64];
  // The new location is stored under the registry key as well, with the backslash; the key is
  // asked for in another case to show that case does not matter.
  ASSERT_EQ(RegReadString(f.e, "2:\\software\\game\\cdrom", value, sizeof(value)), 1);
  EXPECT_STREQ(value, "q:\\movie\\");
  // Without a hook the host's box asks; its default Cancel fails the open.
  f.e.hooks.cdrom_prompt = nullptr;
  EXPECT_EQ(OpenDataFile(f.e, "NONE.AVI", kFileAccessRead, true), kInvalidFile);
  EXPECT_EQ(f.host.boxes.size(), 1u);
  // The last argument turns the prompt off, so this failure adds no box.
  EXPECT_EQ(OpenDataFile(f.e, "NONE.AVI", kFileAccessRead, false), kInvalidFile);
  EXPECT_EQ(f.host.boxes.size(), 1u);
}

// The key that confirmed the prompt is still held: the release wait that
// follows must not end on a release seen by an earlier wait.
TEST(StorageFiles, CdromPromptIsFollowedByAFreshReleaseWait) {
  StorageFixture f;
  // An endless loop keeps the script alive, so the run mode can be watched over several steps.
  ASSERT_TRUE(f.r.Load("do\nloop 1\n")) << f.r.error;
  RegisterRunModes(f.e);
  f.e.storage.drive_dir['Q' - 'A'] = f.root + "/cd";
  f.Put(f.root + "/cd/OP.AVI", "op");
  std::strcpy(f.e.storage.cdrom_dir, "R:\\");
  f.e.hooks.cdrom_prompt = [](Engine&, char* dir, size_t cap) {
    CopyName(dir, cap, "Q:\\");
    return true;
  };
  // If this old flag were not cleared when the new wait begins, the wait would end at once with
  // the key still down.
  f.e.runtime.release_flag = 1;  // left by an earlier release wait
  HostEvent down;
  down.kind = HostEventKind::kKeyDown;
  down.code = kVkReturn;
  // The press is delivered before the open, so the key counts as held when the prompt returns.
  f.host.InjectEvent(down);
  int h = OpenDataFile(f.e, "OP.AVI", kFileAccessRead, true);
  ASSERT_NE(h, kInvalidFile);
  Files(f.e).Close(h);
  EXPECT_EQ(RunMode(f.e), RunModeId::kBoxRelease);
  f.r.Steps(3);
  EXPECT_EQ(RunMode(f.e), RunModeId::kBoxRelease);  // Return is still down
  HostEvent up = down;
  up.kind = HostEventKind::kKeyUp;
  f.host.InjectEvent(up);
  f.r.Steps(2);
  EXPECT_EQ(RunMode(f.e), RunModeId::kExecute);
}

TEST(StorageFiles, BackslashHelpersAreDoubleByteAware) {
  char d[8] = "AB";
  EnsureBackslash(d, sizeof(d));
  EXPECT_STREQ(d, "AB\\");
  EnsureBackslash(d, sizeof(d));
  EXPECT_STREQ(d, "AB\\");
  char t[8] = "\x95\x5c";  // 表 ends in a trail byte 0x5C
  EnsureBackslash(t, sizeof(t));
  EXPECT_STREQ(t, "\x95\x5c\\");
  StripBackslash(t);
  // The first call removed the real backslash. This one meets the trail byte 0x5C and must leave
  // it, or the character would be cut in half.
  StripBackslash(t);
  EXPECT_STREQ(t, "\x95\x5c");
  char empty[4] = "";
  EnsureBackslash(empty, sizeof(empty));
  EXPECT_STREQ(empty, "\\");
}

}  // namespace
