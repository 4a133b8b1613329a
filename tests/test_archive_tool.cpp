/*
 * Runs the archive and LZSS command-line tools inside the test process and judges them by exit
 * status, printed text and the files they leave. Each test works in its own temporary folder,
 * which is removed when the test ends. Round trips pack source files, list or extract the result
 * and compare contents; failure tests patch or cut a packed file, write it back and expect a
 * nonzero status. Tool arguments and host paths are UTF-8, while names inside an archive are code
 * page 932, so the Japanese names also exercise that conversion.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arc_tool.h"
#include "archive_writer.h"
#include "formats/lzss.h"
#include "host_files.h"
#include "lzss_pack.h"
#include "lzss_tool.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Owns the folder: the destructor deletes it with its contents, so pass this by reference, since a
// copy would delete the folder when it went away.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "qelbo-arc-XXXXXX").string();
    // mkdtemp replaces the six trailing X characters in place and creates the folder, so it needs
    // t's own writable buffer.
    path = mkdtemp(t.data());
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Returns a string, not a path, because the tools take their arguments as strings.
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

struct ToolRun {
  int status;
  std::string out, err;
};

template <typename Tool>
ToolRun RunTool(Tool tool, const std::vector<std::string>& args) {
  char *out_buf = nullptr, *err_buf = nullptr;
  size_t out_len = 0, err_len = 0;
  FILE* out = open_memstream(&out_buf, &out_len);
  FILE* err = open_memstream(&err_buf, &err_len);
  int status = tool(args, out, err);
  // The buffers and lengths of open_memstream are only settled by a flush or close, so both
  // streams are closed before the text is copied. The buffers belong to the caller and must be
  // released with free.
  std::fclose(out);
  std::fclose(err);
  ToolRun r{status, std::string(out_buf, out_len), std::string(err_buf, err_len)};
  std::free(out_buf);
  std::free(err_buf);
  return r;
}
ToolRun Arc(const std::vector<std::string>& args) { return RunTool(RunArcTool, args); }
ToolRun Lzss(const std::vector<std::string>& args) { return RunTool(RunLzssTool, args); }

// The temporary stream closes at the end of the statement, so the file is complete on return. The
// string's own length is used, so NUL bytes are written too.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
// A file that cannot be opened reads as an empty string, so comparing with a non-empty source also
// catches a member that was not extracted.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Source files: a script, a name whose CP932 trail byte is 0x5C, and a
// binary one.
struct Sources {
  std::vector<std::string> files;
  explicit Sources(const TempDir& t) {
    fs::create_directories(t.path / "src");
    // The long run of one letter makes this file certain to shrink when packed, which the LZSS
    // test relies on.
    Write(t / "src/INIT.SO4", std::string(3000, 'x') + "script body, script body, script body");
    Write(t / "src/表.txt", "表のテキスト");
    // The explicit length of 6 is needed because the literal holds NUL bytes, where a plain
    // conversion would stop.
    Write(t / "src/bg01.bmp", std::string("BM\0\0\x01\x02", 6));
    files = {t / "src/INIT.SO4", t / "src/表.txt", t / "src/bg01.bmp"};
  }
};

}  // namespace

TEST(ArchiveTool, ListFormPackListExtract) {
  TempDir t;
  Sources src(t);
  // The data and list files follow --list; the sources come last, and their order becomes the
  // member order.
  std::vector<std::string> args = {"pack", "--list", t / "G.DAT", t / "G.LST", "--tag", t / "G.TAG"};
  args.insert(args.end(), src.files.begin(), src.files.end());
  ToolRun r = Arc(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fs::file_size(t / "G.LST"), 3 * 22u);
  EXPECT_EQ(fs::file_size(t / "G.TAG"), 3 * 16u);

  r = Arc({"list", t / "G.DAT", t / "G.LST", t / "G.TAG"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("表.txt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("----A"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3 members"), std::string::npos);
  // The columns stay aligned after a double-byte name ("表" is two columns
  // wide): every member's offset ends at column 25.
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);  // the header
  for (int k = 0; k < 3 && std::getline(lines, line); ++k) {
    size_t col = 0, i = 0;
    while (i < line.size() && col < 25) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      // Walks UTF-8 by lead byte, counting anything outside ASCII as two columns. "表" is three
      // bytes but advances col by 2. When the loop ends, i is the byte just after column 25, so
      // line[i - 1] must be the offset's last digit and line[i] the space behind it.
      col += c < 0x80 ? 1 : 2;
      i += c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    }
    EXPECT_EQ(col, 25u) << line;
    // Must be fatal: the next check reads line[i].
    ASSERT_LT(i, line.size()) << line;
    EXPECT_TRUE(line[i - 1] >= '0' && line[i - 1] <= '9' && line[i] == ' ') << line;
  }

  r = Arc({"extract", t / "G.DAT", t / "G.LST", t / "G.TAG", t / "out"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"INIT.SO4", "表.txt", "bg01.bmp"})
    EXPECT_EQ(Read(t / (std::string("out/") + name)), Read(t / (std::string("src/") + name))) << name;
  // The member's time comes back from the tag (FAT times have 2-second steps).
  auto diff = fs::last_write_time(t / "src/bg01.bmp") - fs::last_write_time(t / "out/bg01.bmp");
  EXPECT_LE(std::chrono::duration_cast<std::chrono::seconds>(diff).count(), 2);

  // Without the tag file the listing has no dates.
  r = Arc({"list", t / "G.DAT", t / "G.LST"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("----A"), std::string::npos);
}

TEST(ArchiveTool, AppendedFormWithLzssMembers) {
  TempDir t;
  Sources src(t);
  Write(t / "game.exe", std::string(5000, '\x90'));
  fs::permissions(t / "game.exe", fs::perms::owner_all);
  std::vector<std::string> args = {"pack", "--lzss", "--append", t / "game.exe", t / "out.exe"};
  args.insert(args.end(), src.files.begin(), src.files.end());
  ToolRun r = Arc(args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Read(t / "out.exe").substr(0, 5000), Read(t / "game.exe"));
  // The packed program must remain runnable, so the carrier's execute permission has to reach the
  // output file.
  EXPECT_TRUE((fs::status(t / "out.exe").permissions() & fs::perms::owner_exec) != fs::perms::none);

  r = Arc({"list", t / "out.exe"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("lzss"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" 5000 "), std::string::npos) << r.out;  // the first member sits at the base

  // Without --decode the members come out as stored, still packed; the second extraction below
  // unpacks them.
  r = Arc({"extract", t / "out.exe", t / "packed"});
  ASSERT_EQ(r.status, 0) << r.err;
  Bytes packed;
  std::string why;
  ASSERT_TRUE(ReadHostFile(t / "packed/INIT.SO4", &packed, &why));
  EXPECT_TRUE(IsLzssMember(packed.data(), packed.size()));
  EXPECT_LT(packed.size(), fs::file_size(t / "src/INIT.SO4"));

  r = Arc({"extract", "--decode", t / "out.exe", t / "plain"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"INIT.SO4", "表.txt", "bg01.bmp"})
    EXPECT_EQ(Read(t / (std::string("plain/") + name)), Read(t / (std::string("src/") + name))) << name;

  // A carrier without a trailer is not an archive.
  r = Arc({"list", t / "game.exe"});
  EXPECT_NE(r.status, 0);
  EXPECT_FALSE(r.err.empty());
}

TEST(ArchiveTool, PackRefusesBadNames) {
  TempDir t;
  Write(t / "ABCDEFGHIJ.TXT", "14 bytes");
  // Five double-byte characters and ".TXT" make 5 * 2 + 4 = 14 bytes in code page 932, one too
  // many. In UTF-8 the same name has 19, so the limit applies to the converted name.
  Write(t / "表表表表表.TXT", "14 bytes in code page 932");
  Write(t / "ok.txt", "fine");
  Write(t / "OK.TXT", "same name to the engine");
  for (const char* bad : {"ABCDEFGHIJ.TXT", "表表表表表.TXT", "OK.TXT", "missing.txt"}) {
    ToolRun r = Arc({"pack", "--list", t / "D", t / "L", t / "ok.txt", t / bad});
    EXPECT_NE(r.status, 0) << bad;
    EXPECT_FALSE(r.err.empty()) << bad;
    // The refusal must come before the list file is written. The folder is shared by the loop, so
    // a list left by one case would also fail the later ones.
    EXPECT_FALSE(fs::exists(t / "L")) << bad;
  }
  EXPECT_NE(Arc({"pack", "--sideways", t / "D"}).status, 0);
  EXPECT_NE(Arc({"frobnicate"}).status, 0);
  EXPECT_EQ(Arc({"--help"}).status, 0);
}

// A hostile list file: names that would leave the folder are refused, the
// others are still extracted, and nothing appears outside the folder.
TEST(ArchiveTool, ExtractRefusesNamesThatLeaveTheFolder) {
  TempDir t;
  std::vector<ArchiveMemberSource> members(6);
  const char* names[] = {"good.txt", "..", "a/b", "\\abs", "x\\..", "\x95\x5C.txt"};
  ArchiveListImages img;
  for (int k = 0; k < 6; ++k) {
    // The writer refuses names such as ".." and "a/b", so the archive is built with the harmless
    // names A to F, and the real ones are put into the list image afterwards.
    members[k].name = std::string(1, static_cast<char>('A' + k));
    // Member k holds k + 1 copies of the digit k, so the last one reads "555555" and no two can be
    // confused.
    members[k].data.assign(k + 1, static_cast<uint8_t>('0' + k));
  }
  std::string why;
  ASSERT_TRUE(BuildArchiveList(members, &img, &why)) << why;
  for (int k = 0; k < 6; ++k) {
    // Clears the whole 14-byte name field first, so each new name is followed by NULs.
    std::memset(img.list.data() + 22 * k, 0, 14);
    std::memcpy(img.list.data() + 22 * k, names[k], std::strlen(names[k]));
  }
  ASSERT_TRUE(WriteHostFile(t / "D", img.data, &why));
  ASSERT_TRUE(WriteHostFile(t / "L", img.list, &why));
  // Extraction goes two levels down, so a file written one folder up would still lie under t and
  // be counted below.
  fs::create_directories(t / "dir/sub");
  ToolRun r = Arc({"extract", t / "D", t / "L", t / "dir/sub"});
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(Read(t / "dir/sub/good.txt"), "0");
  EXPECT_EQ(Read(t / "dir/sub/表.txt"), "555555");
  size_t files = 0;
  for (auto& e : fs::recursive_directory_iterator(t.path)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 4u);  // D, L and the two good members

  std::string utf8;
  for (const char* bad : {"", ".", "..", "a/b", "\\x", "/abs"}) EXPECT_FALSE(MemberFileName(bad, &utf8, &why)) << bad;
  ASSERT_TRUE(MemberFileName("\x95\x5C", &utf8, &why));
  EXPECT_EQ(utf8, "表");
}

TEST(ArchiveTool, HostileArchivesFailCleanly) {
  TempDir t;
  Sources src(t);
  Write(t / "carrier", "MZ");
  std::vector<std::string> args = {"pack", "--append", t / "carrier", t / "a.exe"};
  args.insert(args.end(), src.files.begin(), src.files.end());
  ASSERT_EQ(Arc(args).status, 0);
  Bytes good;
  std::string why;
  ASSERT_TRUE(ReadHostFile(t / "a.exe", &good, &why));
  const size_t trailer = good.size() - 64;

  // `at` is a byte position to patch, with 0 meaning no patch; `keep` cuts the file. 40 bytes
  // cannot hold the 64-byte trailer, and losing one byte shifts both signatures out of place.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    size_t keep;  // bytes kept, 0 = all
  } cases[] = {
      {"cut short", 0, 0, 40},
      {"cut before the trailer", 0, 0, good.size() - 1},
      {"directory offset past the end", trailer + 32, 0xFFFFFF00u, 0},
      {"directory length past the end", trailer + 36, 0x10000000u, 0},
      {"member length past the end", 0, 0x7FFFFFFF, 0},  // at: entry 0's length, below
  };
  uint32_t dir_off;
  std::memcpy(&dir_off, &good[trailer + 32], 4);
  // The directory's position is known only after packing, so the last case gets its position here.
  // Left at 0 it would patch nothing and the archive would list normally. The index 4 depends on
  // the order of the table.
  cases[4].at = dir_off + 18;
  for (const Case& c : cases) {
    Bytes bad = good;
    if (c.keep) bad.resize(c.keep);
    if (c.at) std::memcpy(&bad[c.at], &c.value, 4);
    ASSERT_TRUE(WriteHostFile(t / "bad.exe", bad, &why));
    ToolRun r = Arc({"list", t / "bad.exe"});
    EXPECT_NE(r.status, 0) << c.what;
    EXPECT_FALSE(r.err.empty()) << c.what;
    r = Arc({"extract", t / "bad.exe", t / "x"});
    EXPECT_NE(r.status, 0) << c.what;
  }

  // List form: an offset past the data file, and missing files.
  Write(t / "D", "abc");
  Bytes list(22, 0);
  std::memcpy(list.data(), "A.TXT", 5);
  // The member would end at 2 + 2 = 4, but the data file has 3 bytes.
  uint32_t off = 2, len = 2;
  std::memcpy(&list[14], &off, 4);
  std::memcpy(&list[18], &len, 4);
  ASSERT_TRUE(WriteHostFile(t / "L", list, &why));
  EXPECT_NE(Arc({"list", t / "D", t / "L"}).status, 0);
  EXPECT_NE(Arc({"list", t / "nothing", t / "L"}).status, 0);
  EXPECT_NE(Arc({"list", t / "D", t / "nothing"}).status, 0);
}

TEST(LzssTool, PackUnpackAndDamagedMembers) {
  TempDir t;
  std::string text;
  // Only 37 different lines repeat over 500, which gives the packer plenty of matches.
  for (int k = 0; k < 500; ++k) text += "line " + std::to_string(k % 37) + " of the script\n";
  Write(t / "in.txt", text);
  ASSERT_EQ(Lzss({"pack", t / "in.txt", t / "in.lz"}).status, 0);
  EXPECT_LT(fs::file_size(t / "in.lz"), text.size());
  ASSERT_EQ(Lzss({"unpack", t / "in.lz", t / "back.txt"}).status, 0);
  EXPECT_EQ(Read(t / "back.txt"), text);

  Bytes member;
  std::string why;
  ASSERT_TRUE(ReadHostFile(t / "in.lz", &member, &why));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes truncated(member.begin(), member.begin() + static_cast<long>(member.size() / 2));
  Bytes short_stream = member;  // packed length agrees, unpacked length too large
  uint32_t big = static_cast<uint32_t>(text.size() + 100);
  // Bytes 0 to 3 of a member hold the packed length and bytes 4 to 7 the unpacked length. Only the
  // second is raised here, so the stream runs out 100 bytes before the promised end.
  std::memcpy(&short_stream[4], &big, 4);
  Bytes huge = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};  // 4 bytes cannot give 4 GiB
  for (const Case& c : {Case{"header only", Bytes(member.begin(), member.begin() + 5)}, Case{"truncated", truncated},
                        Case{"stream ends early", short_stream}, Case{"impossible length", huge}}) {
    ASSERT_TRUE(WriteHostFile(t / "bad.lz", c.bytes, &why));
    ToolRun r = Lzss({"unpack", t / "bad.lz", t / "bad.out"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_FALSE(r.err.empty()) << c.what;
    // A failed unpack must not leave even a partial output file.
    EXPECT_FALSE(fs::exists(t / "bad.out")) << c.what;
  }
  EXPECT_EQ(Lzss({"unpack", t / "missing", t / "x"}).status, 1);
  // Status 2 marks a wrong command line, while 1 marks a file that could not be read or decoded.
  EXPECT_EQ(Lzss({"squash", "a", "b"}).status, 2);
}
