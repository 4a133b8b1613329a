// Both archive forms as the engine opens them, and LoadFile's modes.
#include <gtest/gtest.h>

#include <cstring>

#include "archive_writer.h"
#include "lzss_pack.h"
#include "storage/archive.h"
#include "storage/load_file.h"
#include "test_storage_fixture.h"

namespace {

// Builds small archives in memory, puts them in the fixture's game directory and reads members
// back through LoadFile, so that finding, opening and decoding are tested together. The list form
// has separate data, list and tag files; the appended form sits at the end of an executable.
// LoadFile takes a name, a block to fill and a mode, and returns 1 or 0, with a message box for
// the failures checked here. File names are looked up through a cache, which the tests drop when
// they add files after an earlier lookup.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Only the first member gets a tag date, and the second has a mixed-case name, so later lookups in
// another case test the name matching.
std::vector<ArchiveMemberSource> Members() {
  ArchiveMemberSource a{"INIT.SO4", Bytes("init script"), {}};
  a.tag.date = 0x2a21;
  ArchiveMemberSource b{"Bg01.bmp", Bytes("picture"), {}};
  return {a, b};
}

// Mode 2 returns the bytes undecoded. The marker keeps a failed load apart from an empty member.
std::string Member(Engine& e, const char* name) {
  std::vector<uint8_t> slot;
  if (!LoadFile(e, name, slot, 2)) return "<failed>";
  return std::string(slot.begin(), slot.end());
}

TEST(StorageArchive, ListFormOpensAtStartWithOrWithoutTags) {
  StorageFixture f;
  ArchiveListImages img;
  std::string why;
  ASSERT_TRUE(BuildArchiveList(Members(), &img, &why)) << why;
  // The data file is in lower case on disk but is asked for in upper case.
  f.Put(f.game + "/molpe.dat", img.data);
  f.Put(f.game + "/MOLPE.LST", img.list);
  f.Put(f.game + "/MOLPE.TAG", img.tags);
  ASSERT_EQ(OpenArchiveAtStart(f.e, "GAME.EXE", "MOLPE.DAT", "MOLPE.LST", "MOLPE.TAG"), 1);
  EXPECT_EQ(Member(f.e, "init.so4"), "init script");
  EXPECT_EQ(Member(f.e, "BG01.BMP"), "picture");
  ASSERT_EQ(f.e.storage.archive.index.tags.size(), 2u);
  EXPECT_EQ(f.e.storage.archive.index.tags[0].date, 0x2a21);
  // A tag name that starts with a control character names none: no tag table.
  ASSERT_EQ(OpenArchiveAtStart(f.e, "GAME.EXE", "MOLPE.DAT", "MOLPE.LST", "\x01"), 1);
  EXPECT_TRUE(f.e.storage.archive.open);
  // Opening again replaces the former archive's index, so the two tags read above must be gone.
  EXPECT_TRUE(f.e.storage.archive.index.tags.empty());
  // A name that starts with a double-byte character is a name, not empty:
  // its tag file is missing, so no archive is used.
  ASSERT_EQ(OpenArchiveAtStart(f.e, "GAME.EXE", "MOLPE.DAT", "MOLPE.LST", "\x95\x5cTAG"), 1);
  // The call still returned 1: at start a missing file is no error, only a run without an archive.
  // The archive opened just before must not stay in use either.
  EXPECT_FALSE(f.e.storage.archive.open);
  EXPECT_EQ(f.host.boxes.size(), 0u);
}

TEST(StorageArchive, MissingListFileMeansNoArchiveAtStartButStopsOpenArchive) {
  StorageFixture f;
  f.Put(f.game + "/A.TXT", "plain");
  // A result of 1 means that start-up may go on, not that an archive was opened, so the open flag
  // is checked separately.
  ASSERT_EQ(OpenArchiveAtStart(f.e, "GAME.EXE", "MOLPE.DAT", "MOLPE.LST", ""), 1);
  EXPECT_FALSE(f.e.storage.archive.open);
  EXPECT_EQ(f.host.boxes.size(), 0u);
  EXPECT_EQ(Member(f.e, "A.TXT"), "plain");

  ASSERT_TRUE(f.r.Load("open_archive \"MOLPE$.DAT\", \"MOLPE.LST\"\n")) << f.r.error;
  f.r.Steps(1);
  EXPECT_TRUE(f.r.Stopped());
  ASSERT_EQ(f.host.boxes.size(), 1u);
  // The same missing list is fatal when a script asks for it: the box names the list file and the
  // script stops.
  EXPECT_EQ(f.Box(0), "MOLPE.LST が open できません (TEST.SO4)");
}

TEST(StorageArchive, ScriptsSwitchAndCloseArchives) {
  StorageFixture f;
  ArchiveListImages one, two;
  std::string why;
  // Both archives hold the same member name, so the text that is read tells which one is in use.
  ASSERT_TRUE(BuildArchiveList({{"X.TXT", Bytes("one"), {}}}, &one, &why)) << why;
  ASSERT_TRUE(BuildArchiveList({{"X.TXT", Bytes("two"), {}}}, &two, &why)) << why;
  f.Put(f.game + "/ONE.DAT", one.data);
  f.Put(f.game + "/ONE.LST", one.list);
  f.Put(f.game + "/TWO.DAT", two.data);
  f.Put(f.game + "/TWO.LST", two.list);
  f.Put(f.game + "/TWO.TAG", two.tags);
  ASSERT_EQ(OpenArchive(f.e, "ONE.DAT", "ONE.LST", nullptr, true), 1);
  EXPECT_EQ(Member(f.e, "X.TXT"), "one");
  ASSERT_TRUE(f.r.Load("close_archive\nopen_archive \"TWO.DAT\", \"TWO.LST\", \"TWO.TAG\"\n")) << f.r.error;
  f.r.Steps(1);
  EXPECT_EQ(Member(f.e, "X.TXT"), "two");
  // There is one tag per member, which shows that the script's third argument was read; the first
  // archive was opened without a tag file.
  EXPECT_EQ(f.e.storage.archive.index.tags.size(), 1u);
  CloseArchive(f.e);
  EXPECT_EQ(FindArchiveEntry(f.e, "X.TXT"), -1);
}

TEST(StorageArchive, AppendedFormNeedsBothSignaturesAndTheZeroWord) {
  StorageFixture f;
  std::vector<uint8_t> exe;
  std::string why;
  ASSERT_TRUE(BuildArchiveAppended(Bytes("MZ carrier program"), Members(), &exe, &why)) << why;
  f.Put(f.game + "/Game.exe", exe);
  // The second argument "exe" selects the appended form, so the archive is looked for in GAME.EXE
  // itself and no list is named.
  ASSERT_EQ(OpenArchiveAtStart(f.e, "GAME.EXE", "exe", "", ""), 1);
  EXPECT_EQ(Member(f.e, "INIT.SO4"), "init script");
  EXPECT_EQ(f.e.storage.archive.index.tags.size(), 2u);
  CloseArchive(f.e);

  // The trailer is the last 64 bytes: a signature in bytes 0-15, a word that must be zero in 16-19
  // and a second signature in 48-63.
  const size_t t = exe.size() - 64;
  struct Damage {
    size_t at;
    // One byte is changed per case. For the first signature these are its two ends, for the word
    // its first and last byte, so a check that covers only part of either would be noticed.
    uint8_t value;
  } cases[] = {{t + 0, 'z'}, {t + 15, 's'}, {t + 48 + 5, 'S'}, {t + 63, 'S'}, {t + 16, 1}, {t + 19, 0x80}};
  for (const Damage& d : cases) {
    std::vector<uint8_t> bad = exe;
    bad[d.at] = d.value;
    f.Put(f.game + "/BAD" + std::to_string(d.at) + ".EXE", bad);
    Files(f.e).InvalidateCache();
    std::string name = "BAD" + std::to_string(d.at) + ".EXE";
    // A trailer that does not match means an ordinary executable, so the answer is 0 without a
    // box.
    EXPECT_EQ(OpenArchiveAppended(f.e, name.c_str()), 0) << d.at;
    EXPECT_FALSE(f.e.storage.archive.open);
  }
  EXPECT_EQ(f.host.boxes.size(), 0u);
  // A directory outside the file is damage: reported, no archive.
  std::vector<uint8_t> bad = exe;
  // The signatures and the zero word stay whole here. The file is therefore taken for an archive
  // before its directory fails, and that is why a box appears this time.
  bad[t + 36] = 0xff;
  bad[t + 37] = 0xff;
  f.Put(f.game + "/LONG.EXE", bad);
  Files(f.e).InvalidateCache();
  EXPECT_EQ(OpenArchiveAppended(f.e, "LONG.EXE"), 0);
  EXPECT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(f.Box(0), "LONG.EXE が open できません (TEST.SO4)");
  // A missing file is quiet too; the count stays at the one box from above.
  EXPECT_EQ(OpenArchiveAppended(f.e, "NOFILE.EXE"), 0);
  EXPECT_EQ(f.host.boxes.size(), 1u);
}

TEST(StorageLoadFile, ModesDecodeAsAsked) {
  StorageFixture f;
  std::string text = "a script text that packs: abcabcabcabcabcabcabc";
  std::vector<uint8_t> packed = LzssPack(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  f.Put(f.game + "/P.SO4", packed);
  f.Put(f.game + "/RAW.TXT", "raw bytes, no header");
  struct Case {
    const char* name;
    int mode;
    std::string want;
  } cases[] = {
      {"P.SO4", 0, text},
      {"P.SO4", 1, text},
      {"P.SO4", 2, std::string(packed.begin(), packed.end())},
      {"RAW.TXT", 1, "raw bytes, no header"},
      {"RAW.TXT", 2, "raw bytes, no header"},
  };
  for (const Case& c : cases) {
    // The block starts with old contents, so a load that appended or kept them would show.
    std::vector<uint8_t> slot = Bytes("old block");
    ASSERT_EQ(LoadFile(f.e, c.name, slot, c.mode), 1) << c.name << c.mode;
    EXPECT_EQ(std::string(slot.begin(), slot.end()), c.want) << c.name << c.mode;
    // The size reported is that of the decoded result, not of the file on disk.
    EXPECT_EQ(f.e.storage.loaded_size, c.want.size());
  }
  // From the archive too.
  ArchiveListImages img;
  std::string why;
  ASSERT_TRUE(BuildArchiveList({{"IN.SO4", packed, {}}}, &img, &why)) << why;
  f.Put(f.game + "/A.DAT", img.data);
  f.Put(f.game + "/A.LST", img.list);
  Files(f.e).InvalidateCache();
  ASSERT_EQ(OpenArchive(f.e, "A.DAT", "A.LST", nullptr, true), 1);
  std::vector<uint8_t> slot;
  ASSERT_EQ(LoadFile(f.e, "in.so4", slot, 0), 1);
  EXPECT_EQ(std::string(slot.begin(), slot.end()), text);
  EXPECT_EQ(f.host.boxes.size(), 0u);
}

// Short streams: a last group that ends in a literal, up to the most its
// bytes can hold; one byte more than that is damage.
TEST(StorageLoadFile, ShortMembersLoadUpToWhatTheirBytesHold) {
  StorageFixture f;
  // A packed member starts with two 32-bit sizes, packed and then unpacked; taking the unpacked
  // size as an argument lets a case claim more than its stream holds.
  auto member = [](uint32_t unpacked, const std::string& stream) {
    std::string s(8, '\0');
    uint32_t packed = static_cast<uint32_t>(stream.size());
    std::memcpy(s.data(), &packed, 4);
    std::memcpy(s.data() + 4, &unpacked, 4);
    return s + stream;
  };
  // The length constructor is needed because a literal "\0" would give an empty string. This zero
  // flag byte announces eight matches of two bytes each, 8 * 18 = 144 spaces in all.
  std::string group(1, '\0');  // eight 18-byte matches of the spaces in the ring
  for (int k = 0; k < 8; ++k) group += "\x80\xff";
  struct Case {
    const char* name;
    std::string bytes;
    std::string want;  // empty: refused
  } cases[] = {
      {"ONE.SO4", member(1, "\1A"), "A"},  // flag 1: one literal
      {"GROUP.SO4", member(145, group + "\1Z"), std::string(144, ' ') + "Z"},
      {"CLAIM.SO4", member(2, "\1A"), ""},
      {"CLAIM2.SO4", member(146, group + "\1Z"), ""},
  };
  for (const Case& c : cases) f.Put(f.game + "/" + c.name, c.bytes);
  // GROUP adds one literal to the 144 spaces and claims exactly 145. CLAIM2 has the same stream
  // but claims 146, so it is refused before or during decoding and must yield no partial result.
  for (const Case& c : cases) {
    std::vector<uint8_t> slot;
    // The count is taken before each load, so that a refusal must add exactly one box and a
    // success none.
    size_t boxes = f.host.boxes.size();
    int ok = LoadFile(f.e, c.name, slot, 0);
    if (c.want.empty()) {
      EXPECT_EQ(ok, 0) << c.name;
      ASSERT_EQ(f.host.boxes.size(), boxes + 1) << c.name;
      EXPECT_EQ(f.Box(boxes), std::string(c.name) + " が読み込めません (TEST.SO4)");
    } else {
      EXPECT_EQ(ok, 1) << c.name;
      EXPECT_EQ(std::string(slot.begin(), slot.end()), c.want) << c.name;
      EXPECT_EQ(f.host.boxes.size(), boxes) << c.name;
    }
  }
}

TEST(StorageLoadFile, DamagedMembersAreReadFailures) {
  StorageFixture f;
  auto header = [](uint32_t packed, uint32_t unpacked, std::string tail) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &packed, 4);
    std::memcpy(s.data() + 4, &unpacked, 4);
    return s + tail;
  };
  // Some literals are split after "\xff" because the letters that follow are hex digits and would
  // be read as part of the escape.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"SHORT.SO4", "abc"},
      {"BEYOND.SO4", header(100, 10,
                            "\xff"
                            "abcdefgh")},               // packed length past the data
      {"HUGE.SO4", header(2, 0x7fffffff, "\x00\x00")},  // more than two bytes can produce
      {"CUT.SO4", header(3, 40,
                         "\xff"
                         "ab")},  // stream ends early
  };
  for (const Case& c : cases) f.Put(f.game + "/" + c.name, c.bytes);
  for (const Case& c : cases) {
    // A failed load must also drop the previous contents, so that a caller cannot go on with the
    // old block as if it were new.
    std::vector<uint8_t> slot = Bytes("old");
    size_t boxes = f.host.boxes.size();
    EXPECT_EQ(LoadFile(f.e, c.name, slot, 0), 0) << c.name;
    EXPECT_TRUE(slot.empty()) << c.name;
    ASSERT_EQ(f.host.boxes.size(), boxes + 1) << c.name;
    EXPECT_EQ(f.Box(boxes), std::string(c.name) + " が読み込めません (TEST.SO4)");
  }
  std::vector<uint8_t> slot;
  EXPECT_EQ(LoadFile(f.e, "MISSING.SO4", slot, 0), 0);
  // A file that is not there gets the "open" message, while the damaged ones above were found and
  // fail with the "read" message.
  EXPECT_EQ(f.host.boxes.back().text, "MISSING.SO4 が open できません (TEST.SO4)");
}

}  // namespace
