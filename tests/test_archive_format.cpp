/*
 * Checks that archives built in memory parse back to the same members, and that damaged ones are
 * refused with a reason and an empty index. The members go through a builder, which yields either
 * separate list, tag and data images or one file with everything appended to a carrier; the
 * matching parser then fills an index that can be searched by name. Failure tests start from a
 * well-formed image, overwrite a few bytes and parse again. The positions they patch restate the
 * on-disk layout, so a layout change must be repeated here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "formats/archive_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The attributes are nonzero for each member while the date defaults to 0, so a test can tell a
// tag that was read from a missing one by its attributes.
ArchiveMemberSource Src(const std::string& name, const std::string& text, uint16_t date = 0) {
  ArchiveMemberSource m;
  m.name = name;
  m.data.assign(text.begin(), text.end());
  m.tag = TagEntry{0x20, date, 0x6000};
  return m;
}

ArchiveReadAt Reader(const Bytes& file) {
  return [&file](uint64_t off, void* dst, size_t n) {
    // The subtraction comes after off is known to be within the size, so it cannot wrap; off + n
    // could for a huge off. The lambda holds the vector by reference, so the vector must outlive
    // the reader.
    if (off > file.size() || n > file.size() - off) return false;
    std::memcpy(dst, file.data() + off, n);
    return true;
  };
}

// Writes in host byte order. memcpy allows an unaligned position, such as byte 14 of an entry; at
// + 4 must not exceed the size.
void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Does no bounds check, so use it on entries a parser has accepted. Offsets count from the start
// of `file`: the data image in list form, the whole file in appended form.
std::string MemberText(const Bytes& file, const ArchiveEntry& e) {
  return std::string(file.begin() + e.offset, file.begin() + e.offset + e.length);
}

// "\x95\x5c" is "表" in code page 932: its trail byte is a backslash; "\xb1"
// is the half-width "ｱ".
const std::vector<ArchiveMemberSource> kMembers = {Src("INIT.SO4", "init script", 0x5A21), Src("bg01.bmp", "picture"),
                                                   Src("\x95\x5c.txt", "hyou"), Src("\xb1.TXT", "half-width kana")};

}  // namespace

TEST(ArchiveFormat, ListFormRoundTrip) {
  ArchiveListImages img;
  std::string why;
  ASSERT_TRUE(BuildArchiveList(kMembers, &img, &why)) << why;
  EXPECT_EQ(img.list.size(), 4 * kArchiveEntrySize);
  EXPECT_EQ(img.tags.size(), 4 * kTagEntrySize);

  ArchiveIndex index;
  ASSERT_TRUE(ParseArchiveList(img.list.data(), img.list.size(), img.tags.data(), img.tags.size(), img.data.size(),
                               &index, &why))
      << why;
  ASSERT_EQ(index.entries.size(), 4u);
  ASSERT_EQ(index.tags.size(), 4u);
  EXPECT_EQ(index.tags[0].date, 0x5A21);
  EXPECT_EQ(index.tags[0].attributes, 0x20);
  for (size_t k = 0; k < kMembers.size(); ++k) {
    EXPECT_STREQ(index.entries[k].name, kMembers[k].name.c_str());
    EXPECT_EQ(MemberText(img.data, index.entries[k]), std::string(kMembers[k].data.begin(), kMembers[k].data.end()));
  }

  // Without a tag file there are no tags; a partial last entry is ignored.
  Bytes list = img.list;
  // 21 bytes is one short of an entry, so 4 * 22 + 21 = 109 bytes still hold four whole entries.
  list.resize(list.size() + 21, 0x41);
  ASSERT_TRUE(ParseArchiveList(list.data(), list.size(), nullptr, 0, img.data.size(), &index, &why));
  EXPECT_EQ(index.entries.size(), 4u);
  EXPECT_TRUE(index.tags.empty());

  // A tag file shorter than the directory: the missing tags are zeros.
  ASSERT_TRUE(ParseArchiveList(img.list.data(), img.list.size(), img.tags.data(), 20, img.data.size(), &index, &why));
  // 20 bytes hold one 16-byte tag and 4 bytes of the second. That partial tag is dropped whole:
  // its attributes read 0 although 0x20 was written. There is still one tag per entry, so entries
  // and tags share an index.
  ASSERT_EQ(index.tags.size(), 4u);
  EXPECT_EQ(index.tags[0].date, 0x5A21);
  EXPECT_EQ(index.tags[1].date, 0);
  EXPECT_EQ(index.tags[1].attributes, 0);
}

TEST(ArchiveFormat, ListFormRefusesMembersOutsideTheData) {
  ArchiveListImages img;
  std::string why;
  ASSERT_TRUE(BuildArchiveList(kMembers, &img, &why));
  // The cases patch entry 1 and leave entry 0 valid, so the empty index shows that nothing of a
  // refused list is kept. The first has length 0: an offset beyond the end is refused even when no
  // byte would be read. In the last, 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which a 32-bit sum
  // would let through.
  struct Case {
    const char* what;
    uint32_t offset, length;
  } cases[] = {{"offset past the end", static_cast<uint32_t>(img.data.size() + 1), 0},
               {"length past the end", 0, static_cast<uint32_t>(img.data.size() + 1)},
               {"sum wraps", 0xFFFFFFF0u, 0x20}};
  for (const Case& c : cases) {
    Bytes list = img.list;
    Put32(list, kArchiveEntrySize + 14, c.offset);
    Put32(list, kArchiveEntrySize + 18, c.length);
    ArchiveIndex index;
    why.clear();
    EXPECT_FALSE(ParseArchiveList(list.data(), list.size(), nullptr, 0, img.data.size(), &index, &why)) << c.what;
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(index.entries.empty());
  }
  // A member ending exactly at the end, and an empty one there, are fine.
  Bytes list = img.list;
  Put32(list, 14, static_cast<uint32_t>(img.data.size()));
  Put32(list, 18, 0);
  ArchiveIndex index;
  EXPECT_TRUE(ParseArchiveList(list.data(), list.size(), nullptr, 0, img.data.size(), &index, &why)) << why;
}

TEST(ArchiveFormat, NamesAreTerminatedWithinTheirBytes) {
  // With 'A' in all 14 name bytes there is no terminator on disk; the parser keeps 13 characters
  // and ends them with a NUL. Offset and length are zeroed because the data size passed is 0,
  // where only an empty member at 0 fits.
  Bytes list(kArchiveEntrySize, 'A');
  Put32(list, 14, 0);
  Put32(list, 18, 0);
  ArchiveIndex index;
  std::string why;
  ASSERT_TRUE(ParseArchiveList(list.data(), list.size(), nullptr, 0, 0, &index, &why)) << why;
  EXPECT_EQ(std::strlen(index.entries[0].name), 13u);
  EXPECT_EQ(FindArchiveEntry(index, "AAAAAAAAAAAAA"), 0);
  EXPECT_EQ(FindArchiveEntry(index, "AAAAAAAAAAAAAA"), -1);
}

TEST(ArchiveFormat, FindIsCaseBlindForAsciiAndDoubleByteAware) {
  std::vector<ArchiveMemberSource> members = {Src("ABC.SO4", "1"), Src("abc.so4", "dup"), Src("\x95\x5c.txt", "2"),
                                              Src("\x83\x41.TXT", "3"), Src("\x83\x61.TXT", "4")};
  ArchiveIndex index;
  // The index is filled by hand because BuildArchiveList refuses names that differ only in case,
  // and a duplicate is needed here. No NUL is copied, so the test relies on a fresh ArchiveEntry
  // having a zeroed name.
  for (const auto& m : members) {
    ArchiveEntry e;
    std::memcpy(e.name, m.name.data(), m.name.size());
    index.entries.push_back(e);
  }
  struct Case {
    const char* name;
    int expect;
  } cases[] = {
      {"abc.SO4", 0},  // first match wins over the later duplicate
      {"ABC.SO4", 0},
      {"ABC.SO", -1},
      {"ABC.SO44", -1},
      {"\x95\x5c.TXT", 2},
      {"\x95\x5c.txt", 2},
      {"\x95\x7C.txt", -1},  // a trail byte is compared as it is, never folded
      {"\x83\x41.txt", 3},   // "ア": trail byte 'A' is not folded to 'a'...
      {"\x83\x61.txt", 4},   // ...so "ャ" (trail 'a') is a different name
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindArchiveEntry(index, c.name), c.expect) << c.name;
  EXPECT_EQ(FindArchiveEntry(ArchiveIndex{}, "ABC.SO4"), -1);
}

TEST(ArchiveFormat, AppendedFormRoundTrip) {
  Bytes carrier(1000);
  for (size_t k = 0; k < carrier.size(); ++k) carrier[k] = static_cast<uint8_t>(k);
  Bytes file;
  std::string why;
  ASSERT_TRUE(BuildArchiveAppended(carrier, kMembers, &file, &why)) << why;
  EXPECT_TRUE(std::equal(carrier.begin(), carrier.end(), file.begin()));
  // The trailer is the last 64 bytes, with one signature in its first 16 and the other in its last
  // 16.
  EXPECT_EQ(std::memcmp(file.data() + file.size() - 64, "ZUB SYSTEM G-SYS", 16), 0);
  EXPECT_EQ(std::memcmp(file.data() + file.size() - 16, "zub system g-sys", 16), 0);

  ArchiveIndex index;
  ASSERT_TRUE(ParseArchiveAppended(file.size(), Reader(file), &index, &why)) << why;
  ASSERT_EQ(index.entries.size(), 4u);
  ASSERT_EQ(index.tags.size(), 4u);
  EXPECT_EQ(index.entries[0].offset, 1000u);  // the base was added
  EXPECT_EQ(index.tags[0].date, 0x5A21);
  int k = FindArchiveEntry(index, "\x95\x5c.TXT");
  ASSERT_EQ(k, 2);
  EXPECT_EQ(MemberText(file, index.entries[2]), "hyou");
  EXPECT_EQ(MemberText(file, index.entries[FindArchiveEntry(index, "init.so4")]), "init script");
}

TEST(ArchiveFormat, AppendedTrailerChecks) {
  Bytes good;
  std::string why;
  ASSERT_TRUE(BuildArchiveAppended(Bytes(300, 0x90), kMembers, &good, &why));
  const size_t t = good.size() - 64;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    bool whole_word;
  } cases[] = {
      {"upper signature, one byte", t + 0, 'z', false},
      {"upper signature, last byte", t + 15, 's', false},
      {"lower signature, case", t + 48, 'Z', false},
      {"lower signature, last byte", t + 63, 0, false},
      {"word at 16 not zero", t + 16, 1, true},
      {"directory offset past the end", t + 32, static_cast<uint32_t>(good.size()), true},
      {"directory length past the end", t + 36, 0x7FFFFFFF, true},
      {"tag table past the end", t + 44, 0xFFFFFFFF, true},
      {"base wraps the offsets", t + 24, 0xFFFFFF00, true},
      {"base moves members out", t + 24, static_cast<uint32_t>(good.size()), true},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    // Signature cases change a single byte: a 32-bit write at t + 15 would spill into the word at
    // 16, and one at t + 63 would run past the end of the file.
    if (c.whole_word) {
      Put32(file, c.at, c.value);
    } else {
      file[c.at] = static_cast<uint8_t>(c.value);
    }
    ArchiveIndex index;
    why.clear();
    EXPECT_FALSE(ParseArchiveAppended(file.size(), Reader(file), &index, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_TRUE(index.entries.empty());
  }
  // Too short for a trailer, and a reader that fails.
  ArchiveIndex index;
  // One byte less than the trailer needs.
  Bytes tiny(63, 0);
  EXPECT_FALSE(ParseArchiveAppended(tiny.size(), Reader(tiny), &index, &why));
  EXPECT_FALSE(ParseArchiveAppended(
      good.size(), [](uint64_t, void*, size_t) { return false; }, &index, &why));
}

TEST(ArchiveFormat, AppendedDirectoryRemainderAndShortTagTable) {
  Bytes file;
  std::string why;
  ASSERT_TRUE(BuildArchiveAppended(Bytes(10, 0), kMembers, &file, &why));
  const size_t t = file.size() - 64;
  uint32_t dir_len, tag_len;
  std::memcpy(&dir_len, &file[t + 36], 4);
  std::memcpy(&tag_len, &file[t + 44], 4);
  Put32(file, t + 36, dir_len + 5);  // reaches into the tag table: ignored remainder
  // 35 bytes hold two whole 16-byte tags; the 3 left over are dropped and the last two members get
  // zeros.
  Put32(file, t + 44, 2 * kTagEntrySize + 3);
  ArchiveIndex index;
  ASSERT_TRUE(ParseArchiveAppended(file.size(), Reader(file), &index, &why)) << why;
  ASSERT_EQ(index.entries.size(), 4u);
  ASSERT_EQ(index.tags.size(), 4u);
  EXPECT_EQ(index.tags[0].date, 0x5A21);
  EXPECT_EQ(index.tags[1].attributes, 0x20);
  EXPECT_EQ(index.tags[2].attributes, 0);
  EXPECT_EQ(index.tags[3].time, 0);
}

TEST(ArchiveFormat, WriterRefusesBadNames) {
  // A name has 14 bytes on disk including its NUL, so 13 is the longest allowed. A backslash is
  // refused as a character of its own but accepted as a trail byte.
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"ABCDEFGH.TXT", true},
      {"ABCDEFGHI.TXT", true},
      {"ABCDEFGHIJ.TXT", false},
      {"", false},
      {"A/B", false},
      {"A\\B", false},
      {"..", false},
      {std::string("A\0B", 3), false},
      {"\x95\x5c\x95\x5c\x95\x5c\x95\x5c\x95\x5c.TX", true},  // 13 bytes, five trail bytes 0x5C
      {"\x95\x5c\x95\x5c\x95\x5c\x95\x5c\x95\x5c.TXT", false},
  };
  for (const Case& c : cases) {
    std::string why;
    ArchiveListImages img;
    // The name under test comes second, so checking the first member alone would not be enough to
    // pass.
    EXPECT_EQ(BuildArchiveList({Src("OTHER", "x"), Src(c.name, "y")}, &img, &why), c.ok) << c.name;
    EXPECT_EQ(why.empty(), c.ok);
  }
  std::string why;
  ArchiveListImages img;
  // Lookup ignores ASCII case and returns the first match, so the second of these could never be
  // found by name.
  EXPECT_FALSE(BuildArchiveList({Src("Init.so4", "a"), Src("INIT.SO4", "b")}, &img, &why));
}

TEST(ArchiveFormat, FatDateTime) {
  uint16_t date = 0, time = 0;
  ToFatDateTime(0, &date, &time);  // before 1980
  EXPECT_EQ(date, (1 << 5) | 1);
  EXPECT_EQ(time, 0);
  std::tm tm{};
  tm.tm_year = 99;
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  tm.tm_hour = 23;
  tm.tm_min = 59;
  tm.tm_sec = 58;
  // -1 lets mktime decide whether daylight saving applies. mktime reads the fields as local time,
  // so the FAT fields are expected in local time too.
  tm.tm_isdst = -1;
  int64_t t = std::mktime(&tm);
  ToFatDateTime(t, &date, &time);
  // Years count from 1980, so 1999 is stored as 19, and seconds are halved, 58 to 29. The even
  // second is what lets the round trip below be exact.
  EXPECT_EQ(date, (19 << 9) | (12 << 5) | 31);
  EXPECT_EQ(time, (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(FromFatDateTime(date, time), t);
  // Month 0 and day 0 name no day, so a zeroed tag yields -1 instead of a time.
  EXPECT_EQ(FromFatDateTime(0, 0), -1);
}
