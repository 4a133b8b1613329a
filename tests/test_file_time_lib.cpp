// The file/time library, the copies and the sandbox of the file layer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "archive_writer.h"
#include "formats/fat_time.h"
#include "lzss_pack.h"
#include "platform/files/sandbox_path.h"
#include "storage/archive.h"
#include "storage/copy_meter.h"
#include "storage/full_width.h"
#include "storage/text_lines.h"
#include "test_storage_fixture.h"

namespace {

// Turns text into the byte vector that the archive builder and SplitTextLines take; bytes above
// 0x7F pass through unchanged.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A run with the storage fixture's files: the script, then end_of_text.
struct LibRun : StorageFixture {
  // Loads the script and then registers the copy meter's run mode, which InitCopyFileMeter
  // switches to. A test that uses LoadBytes directly has to register the mode itself.
  bool Load(const std::string& src) {
    if (!r.Load(src)) return false;
    RegisterCopyMeterMode(e);
    return true;
  }
};

// Puts a secret file beside the game directory and tries to reach it through parent steps, foreign
// drives, network names and links, in both the game directory and the save overlay. Each name goes
// through the reading and the changing calls; afterwards the outside directory must hold the same
// single file with the same content.
TEST(Sandbox, HostilePathsNeverReachOutsideTheGamesWorld) {
  StorageFixture f;
  std::string outside = f.root + "/outside";
  f.Put(outside + "/secret.txt", "secret");
  f.Put(f.game + "/DATA/OK.TXT", "ok");
  std::filesystem::create_symlink(outside, f.game + "/LINKDIR");
  std::filesystem::create_symlink(outside + "/secret.txt", f.game + "/LINK.TXT");
  // The save directory has to exist before the links are made, because create_symlink does not
  // create missing parent directories.
  std::filesystem::create_directories(f.save);
  std::filesystem::create_symlink(outside, f.save + "/SAVELINK");
  std::filesystem::create_symlink(outside + "/secret.txt", f.save + "/SAVEFILE.TXT");
  DiskFileSystem& fs = Files(f.e);
  const char* names[] = {
      "..\\outside\\secret.txt",
      "C:\\..\\outside\\secret.txt",
      "DATA\\..\\..\\outside\\secret.txt",
      "\\..\\..\\..\\..\\etc\\passwd",
      "Z:\\secret.txt",                 // a drive nobody mapped
      "\\\\server\\share\\secret.txt",  // network names
      "LINKDIR\\secret.txt",            // a link to a directory outside
      "LINK.TXT",                       // a link to a file outside
      "SAVELINK\\secret.txt",
      "SAVEFILE.TXT",
  };
  std::string longname(300, 'A');
  for (const char* n : names) {
    // The reading checks come before Create, since a successful Create puts a file of that name
    // into the overlay and the name would then exist for a good reason.
    EXPECT_FALSE(fs.Exists(n)) << n;
    EXPECT_EQ(fs.Open(n, kFileAccessRead), kInvalidFile) << n;
    EXPECT_EQ(fs.Open(n, kFileAccessReadWrite), kInvalidFile) << n;
    int h = fs.Create(n);
    if (h != kInvalidFile) {
      // A created name replaces a link inside the overlay, never its target.
      fs.Write(h, "x", 1);
      fs.Close(h);
    }
    // The results of these calls do not matter, as some may succeed inside the overlay. What
    // counts is the state of the outside directory after the loop.
    fs.Delete(n);
    fs.MakeDir(std::string(n) + "\\NEW");
    fs.SetTimes(n, 0, 0, 0, 0);
  }
  // With its extension the name has 304 bytes, more than the 255 that common file systems allow
  // for one name, so Create has to report failure.
  EXPECT_EQ(fs.Create(longname + ".TXT"), kInvalidFile);
  EXPECT_EQ(StorageFixture::Tree(outside), std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(StorageFixture::Get(outside + "/secret.txt"), "secret");
  // A trail byte 0x5C is part of its character: one file, not a directory.
  int h = fs.Create("DATA\\\x95\x5c.TXT");
  ASSERT_NE(h, kInvalidFile);
  ASSERT_TRUE(fs.Close(h));
  EXPECT_TRUE(StorageFixture::Has(f.save + "/DATA/\xe8\xa1\xa8.TXT"));
  EXPECT_TRUE(fs.Exists("data\\ok.txt"));  // ".." that stays inside is fine
  EXPECT_TRUE(fs.Exists("DATA\\..\\DATA\\OK.TXT"));
}

// *.* also matches a name without a dot, while *. matches only such names. A question mark stands
// for one whole character, even one of two bytes, and letter case makes no difference.
TEST(Sandbox, DosWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},  {"*.*", "A.BMP", true},           {"*.", "README", true},     {"*.", "A.BMP", false},
      {"*.bmp", "A.BMP", true}, {"?.BMP", "AB.BMP", false},       {"??.BMP", "AB.BMP", true}, {"A*C", "ABBC", true},
      {"A*C", "ABBD", false},   {"\x95\x5c?", "\x95\x5cX", true}, {"?", "\x95\x5c", true},    {"*", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(DosWildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FileTimeLib, FindFirstAndNextWalkATreeWithWildcards) {
  LibRun f;
  f.Put(f.game + "/data/A.BMP", "aa");
  f.Put(f.game + "/data/b.bmp", "bbb");
  f.Put(f.game + "/data/C.TXT", "c");
  f.Put(f.save + "/DATA/D.BMP", "dddd");  // written by the game earlier
  std::filesystem::create_directories(f.game + "/data/SUB.BMP");
  // Collect every name into string variables 1.. and the count into v[10].
  ASSERT_TRUE(
      f.Load("let v[10], 0\n"
             "_find_first v[1], \"DATA\\\\*.BMP\"\n"
             "while v[1]\n"
             "  _find_name v[10] + 1, 0\n"
             "  _find_size v[20 + v[10]], v[30]\n"
             "  _find_attributes v[40 + v[10]]\n"
             "  let v[10], v[10] + 1\n"
             "  _find_next v[1]\n"
             "endwhile\n"
             "_find_first v[2], \"NOPE\\\\*.*\"\n"
             "_find_first v[3], \"data\\\\?.txt\"\n"))
      << f.r.error;
  f.r.Steps(1);
  // Files from the game directory and the save overlay come as one list, although the directories
  // are spelled data and DATA. The order is by byte value, so b.bmp follows the names in capitals.
  // SUB.BMP is third, which puts its attributes in v[42].
  ASSERT_EQ(f.r.Var(10), 4);
  EXPECT_EQ(f.r.Str(1), "A.BMP");
  EXPECT_EQ(f.r.Str(2), "D.BMP");
  EXPECT_EQ(f.r.Str(3), "SUB.BMP");
  EXPECT_EQ(f.r.Str(4), "b.bmp");
  EXPECT_EQ(f.r.Var(20), 2);
  EXPECT_EQ(f.r.Var(21), 4);
  EXPECT_EQ(f.r.Var(42), 0x10);  // the directory
  EXPECT_EQ(f.r.Var(43), 0x20);
  EXPECT_EQ(f.r.Var(2), 0);
  EXPECT_EQ(f.r.Var(3), 1);
  EXPECT_EQ(f.r.BoxCount(), 0u);
}

TEST(FileTimeLib, StringsStayInsideTheTableCutOnACharacter) {
  LibRun f;
  f.Put(f.game + "/T.TXT", "\x82\xa0\x82\xa2\x82\xa4\r\nB");
  // String variable 0 placed so that the text reaches the table's end.
  ASSERT_TRUE(
      f.Load("_text_load \"T.TXT\"\n_text_line_count v[1]\n_text_get_line 15, 0, 0\n"
             "_text_get_line 14, 0, 1\n_text_get_line 13, 0, 2\n"))
      << f.r.error;
  int64_t bytes = static_cast<int64_t>(f.e.script.vars.table.size()) * 4;
  // The base counts entries of four bytes, so this places string variable 15 in the last entry. It
  // is set after Load, when the size of the table is known, and before the step that writes the
  // line. Two characters and a NUL would need 5 bytes, so only the first character is stored.
  f.e.script.vars.array_base[15] = static_cast<int32_t>((bytes - 4) / 4);  // 4 bytes of room
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(1), 2);
  EXPECT_EQ(f.r.Str(15), "\x82\xa0");  // the second character and the NUL would not fit
  EXPECT_EQ(f.r.Str(14), "B");
  EXPECT_EQ(f.r.Str(13), "");  // an index past the last line
}

// CR LF and LF CR each count as one break, but a lone LF stays part of its line. A break at the
// end opens one more empty line, the byte 0x1A ends the text, and an empty text still has one
// line.
TEST(FileTimeLib, TextLinesSplitAsTheFileFormatSays) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB", {"A", "B"}},  {"A\r\nB\r\n", {"A", "B", ""}},
      {"A\nB", {"A\nB"}},      {"A\n\rB", {"A", "B"}},
      {"A\r", {"A", ""}},  // a break at the very end, then the empty line
      {"AB\x1a\r\nC", {"AB"}}, {"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> start, length;
    std::vector<uint8_t> t = Bytes(c.text);
    SplitTextLines(t, &start, &length);
    std::vector<std::string> got;
    // start and length run in parallel and point into the text, so a line is cut out without its
    // break.
    for (size_t i = 0; i < start.size(); ++i) got.push_back(c.text.substr(start[i], length[i]));
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST(FileTimeLib, FullWidthFormsAndBytesWithoutOne) {
  uint8_t out[32];
  // One byte of each kind: a letter, a space, a digit, a half-width kana and a character that
  // already has two bytes. 0x07 and 0x7F have no wide form and are copied as they are. The 0 at
  // the end stops the conversion and is not part of the returned length.
  const uint8_t src[] = {'A', ' ', '1', 0xB1, 0x82, 0xA0, 0x07, 0x7F, 0};
  size_t n = ToFullWidth(src, sizeof src, out, sizeof out);
  const uint8_t want[] = {0x82, 0x60, 0x81, 0x40, 0x82, 0x50, 0x83, 0x41, 0x82, 0xA0, 0x07, 0x7F};
  ASSERT_EQ(n, sizeof want);
  EXPECT_EQ(std::memcmp(out, want, n), 0);
  EXPECT_EQ(out[n], 0);
  // Too little room: cut before a character, never inside one.
  n = ToFullWidth(src, sizeof src, out, 4);
  EXPECT_EQ(n, 2u);
}

TEST(FileTimeLib, FileTimesFromDiskAndArchive) {
  LibRun f;
  f.Put(f.game + "/BOTH.TXT", "disk");
  std::filesystem::create_directories(f.game + "/OUT");
  ArchiveListImages img;
  std::string why;
  TagEntry tag;
  tag.attributes = 0x01;
  // The date packs the years since 1980 from bit 9, the month from bit 5 and the day below. The
  // time holds the seconds halved: 58 is stored as 29, so only even seconds survive.
  tag.date = static_cast<uint16_t>((1999 - 1980) << 9 | 12 << 5 | 31);  // 1999-12-31, a Friday
  tag.time = static_cast<uint16_t>(23 << 11 | 59 << 5 | 58 / 2);
  std::string body = "member body";
  std::vector<uint8_t> packed = LzssPack(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  // BOTH.TXT is in the archive as well as on disk, with different times, to show which of the two
  // each command reads. P.TXT is stored packed, so copies with and without unpacking can be told
  // apart.
  ASSERT_TRUE(BuildArchiveList({{"BOTH.TXT", Bytes("arc"), tag}, {"M.TXT", Bytes("raw"), tag}, {"P.TXT", packed, tag}},
                               &img, &why))
      << why;
  f.Put(f.game + "/G.DAT", img.data);
  f.Put(f.game + "/G.LST", img.list);
  f.Put(f.game + "/G.TAG", img.tags);
  ASSERT_EQ(OpenArchive(f.e, "G.DAT", "G.LST", "G.TAG", true), 1);
  struct timespec ts[2] = {{978350400, 0}, {978350400, 0}};  // 2001-01-01 12:00:00 UTC
  ASSERT_EQ(utimensat(AT_FDCWD, (f.game + "/BOTH.TXT").c_str(), ts, 0), 0);
  // M.TXT is only an archive member when _set_file_time names it, and the copy made afterwards
  // still carries the time from the archive and not the year 2003. The copy lies in OUT, so
  // looking for m.txt on disk finds nothing while the archive lookup succeeds.
  ASSERT_TRUE(
      f.Load("_get_file_time v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], \"BOTH.TXT\"\n"
             "_get_file_time_zub v[20], v[21], v[22], v[23], v[24], v[25], v[26], v[27], \"BOTH.TXT\"\n"
             "_set_file_time 2003, 4, 0, 5, 6, 7, 8, 0, \"M.TXT\"\n"
             "_copy_file_zub_to_file \"M.TXT\", \"OUT\\\\M.TXT\"\n"
             "_copy_file_zub_to_file_lzss \"P.TXT\", \"P.TXT\"\n"
             "_copy_file_zub_to_file \"P.TXT\", \"RAW.TXT\"\n"
             "_exist_file_zub v[1], \"m.txt\"\n_exist_file_file v[2], \"m.txt\"\n"
             "_get_file_time_file v[30], v[31], v[32], v[33], v[34], v[35], v[36], v[37], \"OUT\\\\M.TXT\"\n"))
      << f.r.error;
  f.r.Steps(1);
  // A stop fails the test here only together with a box; the message of that box is then printed.
  ASSERT_FALSE(f.r.Stopped() && f.r.BoxCount() > 0) << f.Box(0);
  // The headless calendar has no time zone: local is UTC.
  const int32_t disk[8] = {2001, 1, 1, 1, 12, 0, 0, 0};
  const int32_t arc[8] = {1999, 12, 5, 31, 23, 59, 58, 0};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.r.Var(10 + i), disk[i]) << i;
    EXPECT_EQ(f.r.Var(20 + i), arc[i]) << i;
    EXPECT_EQ(f.r.Var(30 + i), arc[i]) << i;  // the copy carries the member's time
  }
  EXPECT_EQ(StorageFixture::Get(f.save + "/OUT/M.TXT"), "raw");
  EXPECT_EQ(StorageFixture::Get(f.save + "/P.TXT"), body);
  EXPECT_EQ(StorageFixture::Get(f.save + "/RAW.TXT"), std::string(packed.begin(), packed.end()));
  EXPECT_EQ(f.r.Var(1), 1);
  EXPECT_EQ(f.r.Var(2), 0);
  EXPECT_EQ(f.r.BoxCount(), 0u);
}

// A member copy reads from the archive alone and does not fall back to the file on disk. The box
// gets no queued answer, which counts as Cancel, and the save directory stays empty, without even
// a partial copy.
TEST(FileTimeLib, MemberCopyOfADiskOnlyNameFailsAndLeavesNothing) {
  LibRun f;
  f.Put(f.game + "/DISK.TXT", "disk");
  ASSERT_TRUE(f.Load("_copy_file_zub_to_file \"DISK.TXT\", \"COPY.TXT\"\n")) << f.r.error;
  f.r.Steps(1);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.Box(0), "_copy_file_zub_to_file が失敗しました (TEST.SO4)");
  EXPECT_TRUE(f.r.Stopped());  // Cancel
  EXPECT_TRUE(StorageFixture::Tree(f.save).empty());
}

TEST(FileTimeLib, UndefinedSubCommandShowsTheLibrarysMessage) {
  LibRun f;
  ScriptBytes b;
  // The operand byte 27 is a sub-command that the library does not define. The instruction is
  // built from bytes, so LibRun::Load and its registration are bypassed and the mode is registered
  // by hand below.
  b.Ins(0x0e3, {27}).EndOfText();
  ASSERT_TRUE(f.r.LoadBytes(b.b));
  RegisterCopyMeterMode(f.e);
  f.r.Steps(1);
  ASSERT_EQ(f.r.BoxCount(), 1u);
  EXPECT_EQ(f.Box(0), "file/time lib:未定義命令です (TEST.SO4)");
}

// The arguments are the total, the bytes remaining and the full width: (1000 - 750) * 200 / 1000 =
// 50, and 1 * 100 / 3 is cut to 33. A total of 0 counts as finished and gives the full width,
// which also avoids dividing by it. More remaining than the total gives 0 and not a negative
// width.
TEST(CopyMeter, WidthIsTruncatedAndLimited) {
  EXPECT_EQ(MeterWidth(1000, 750, 200), 50);
  EXPECT_EQ(MeterWidth(1000, 0, 200), 200);
  EXPECT_EQ(MeterWidth(0, 0, 200), 200);
  EXPECT_EQ(MeterWidth(3, 2, 100), 33);
  EXPECT_EQ(MeterWidth(1000, 2000, 200), 0);
}

// The 100 behind the two names is the number of bytes copied per step. The argument is appended as
// it stands: ", v[1]" adds a result variable, an empty text leaves it out. The assignment to v[2]
// shows whether the script went on after the copy.
std::string MeterScript(const char* result) {
  return std::string("InitCopyFileMeter \"BIG.DAT\", \"INST\\\\BIG.DAT\", 100, 0, 0, 0, 200, 8, 0, 0, 0") + result +
         "\nlet v[2], 7\n";
}

TEST(CopyMeter, AdvancesOneChunkPerStepAndEndsWithTheResult) {
  LibRun f;
  std::string data(450, 'q');
  f.Put(f.game + "/BIG.DAT", data);
  std::filesystem::create_directories(f.game + "/INST");
  ASSERT_TRUE(f.Load(MeterScript(", v[1]"))) << f.r.error;
  // 99 is neither success nor failure, so the 0 found later must have been written by the end of
  // the copy.
  f.r.SetVar(1, 99);
  f.r.Steps(1);  // started: the mode is on, nothing copied
  EXPECT_EQ(RunMode(f.e), RunModeId::kMeterCopy);
  EXPECT_EQ(f.e.storage.file_lib.meter.remaining, 450);
  for (int64_t left : {350, 250, 150, 50}) {
    f.r.Steps(1);
    EXPECT_EQ(f.e.storage.file_lib.meter.remaining, left);
    EXPECT_FALSE(StorageFixture::Has(f.save + "/INST/BIG.DAT"));  // nothing under the name until it is whole
  }
  // The fifth chunk has only the last 50 bytes. It finishes the file, stores the result and gives
  // control back to the script mode, but the next script line runs only in the step after that.
  f.r.Steps(1);
  EXPECT_EQ(RunMode(f.e), RunModeId::kExecute);
  EXPECT_EQ(f.r.Var(1), 0);
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(2), 7);
  EXPECT_EQ(StorageFixture::Get(f.save + "/INST/BIG.DAT"), data);
  EXPECT_EQ(f.r.BoxCount(), 0u);
}

TEST(CopyMeter, AFailureHalfWayLeavesNoPartialTarget) {
  LibRun f;
  f.Put(f.game + "/BIG.DAT", std::string(450, 'q'));
  f.Put(f.save + "/INST/BIG.DAT", "old");
  f.files.only_paths_with = "BIG.DAT";
  // Two writes pass and the following ones fail, so the copy breaks off with data already written.
  // The old target must survive, which works only if the new data is kept under another name until
  // it is complete. With a result variable the failure is just the value 1, and the script goes on
  // to set v[2].
  f.files.write.skip = 2;  // the third chunk fails
  f.files.write.fail = 100;
  ASSERT_TRUE(f.Load(MeterScript(", v[1]"))) << f.r.error;
  f.r.Steps(8);
  EXPECT_EQ(f.r.Var(1), 1);
  EXPECT_EQ(f.r.Var(2), 7);
  EXPECT_EQ(StorageFixture::Get(f.save + "/INST/BIG.DAT"), "old");
  EXPECT_EQ(StorageFixture::Tree(f.save + "/INST"), std::vector<std::string>{"BIG.DAT"});  // no temporary left
  EXPECT_EQ(f.r.BoxCount(), 0u);

  // Without a result variable the failure offers Retry; Cancel stops.
  LibRun g;
  g.Put(g.game + "/BIG.DAT", std::string(450, 'q'));
  std::filesystem::create_directories(g.game + "/INST");
  g.files.only_paths_with = "BIG.DAT";
  // The first read succeeds and the second fails, again in the middle of the copy. No answer is
  // queued for the box, so it ends as Cancel and the script stops.
  g.files.read.skip = 1;
  g.files.read.fail = 100;
  ASSERT_TRUE(g.Load(MeterScript(""))) << g.r.error;
  g.r.Steps(6);
  ASSERT_EQ(g.r.BoxCount(), 1u) << g.Box(1);
  EXPECT_EQ(g.Box(0), "BIG.DAT が read できません(CopyFileMeter) (TEST.SO4)");
  EXPECT_TRUE(g.r.Stopped());
  EXPECT_FALSE(StorageFixture::Has(g.save + "/INST/BIG.DAT"));
}

// The copy fails while it is being started, so the meter mode does not take over: the result 1 and
// the following assignment to v[2] both happen in the first step.
TEST(CopyMeter, MissingSourceWithAResultVariableFailsQuietly) {
  LibRun f;
  ASSERT_TRUE(f.Load(MeterScript(", v[1]"))) << f.r.error;
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(1), 1);
  EXPECT_EQ(f.r.Var(2), 7);
  EXPECT_EQ(f.r.BoxCount(), 0u);
}

// The fields stand for 2000-01-01 12:30:10, with the seconds stored as 5. The weekday is not part
// of the packed form and has to be computed from the date. Packing the result again must give the
// same two words.
TEST(FatTime, RoundTripsAndNamesTheWeekday) {
  CivilTime t =
      CivilFromFat(static_cast<uint16_t>(20 << 9 | 1 << 5 | 1), static_cast<uint16_t>(12 << 11 | 30 << 5 | 5));
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.day_of_week, 6);  // a Saturday
  EXPECT_EQ(t.second, 10);
  uint16_t d, tm;
  FatFromCivil(t, &d, &tm);
  EXPECT_EQ(d, 20 << 9 | 1 << 5 | 1);
  EXPECT_EQ(tm, 12 << 11 | 30 << 5 | 5);
}

}  // namespace
