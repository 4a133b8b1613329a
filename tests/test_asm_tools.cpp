// The command-line tools end to end: packed output, detection, exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/lzss.h"

namespace {

namespace fs = std::filesystem;

std::string Tool(const char* name) { return std::string(QELBO_BINARY_DIR) + "/" + name; }

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete before a tool
// is started on it.
void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

int Shell(const std::string& cmd) {
  int r = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself. A tool killed by a signal gives
  // -1, which no expected exit code equals.
  return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

class AsmTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip leaves SetUp before dir is set, and TearDown still runs; its empty check covers that
    // case.
    if (!fs::exists(Tool("qelbo-as")) || !fs::exists(Tool("qelbo-dis"))) GTEST_SKIP() << "tools not built";
    dir =
        fs::temp_directory_path() / ("qelbo_asm_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// The listing is made from the packed file but compared with the raw build, so the check covers
// both unpacking and disassembly without depending on how the packer encodes its output.
TEST_F(AsmTools, PackedScriptDisassemblesAndAssemblesBack) {
  WriteText(dir / "INIT.s4a", "top:\n  mes 1, \"ようこそ\"\n  goto @top\n");
  ASSERT_EQ(Shell(Tool("qelbo-as") + " " + (dir / "INIT.s4a").string()), 0);
  std::vector<uint8_t> packed = ReadAll(dir / "INIT.so4");
  ASSERT_TRUE(IsLzssMember(packed.data(), packed.size()));
  ASSERT_EQ(Shell(Tool("qelbo-as") + " --raw -o " + (dir / "raw.so4").string() + " " + (dir / "INIT.s4a").string()), 0);
  std::vector<uint8_t> raw = ReadAll(dir / "raw.so4");
  ASSERT_EQ(Shell(Tool("qelbo-dis") + " -o " + (dir / "back.s4a").string() + " " + (dir / "INIT.so4").string()), 0);
  ASSERT_EQ(Shell(Tool("qelbo-as") + " --raw -o " + (dir / "back.so4").string() + " " + (dir / "back.s4a").string()),
            0);
  EXPECT_EQ(ReadAll(dir / "back.so4"), raw);
}

TEST_F(AsmTools, ErrorsExitNonZeroWithFileAndLine) {
  WriteText(dir / "bad.s4a", "let v[1], 1\nlet v[1]\n");
  std::string err = (dir / "err.txt").string();
  EXPECT_EQ(
      Shell(Tool("qelbo-as") + " -o " + (dir / "x.so4").string() + " " + (dir / "bad.s4a").string() + " 2>" + err), 1);
  std::vector<uint8_t> msg = ReadAll(err);
  std::string text(msg.begin(), msg.end());
  // The second line, "let v[1]", has eight characters, so column 9 is just past its end, where the
  // missing operand was expected.
  EXPECT_NE(text.find("bad.s4a:2:9: "), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir / "x.so4"));
  EXPECT_NE(Shell(Tool("qelbo-as") + " " + (dir / "missing.s4a").string() + " 2>/dev/null"), 0);
  EXPECT_NE(Shell(Tool("qelbo-dis") + " " + (dir / "missing.so4").string() + " 2>/dev/null"), 0);
  EXPECT_EQ(Shell(Tool("qelbo-as") + " --help >/dev/null"), 0);
  EXPECT_EQ(Shell(Tool("qelbo-dis") + " --help >/dev/null"), 0);
  // A bad command line exits with 2, apart from the 1 of a source error.
  EXPECT_EQ(Shell(Tool("qelbo-as") + " --bogus 2>/dev/null"), 2);
}

}  // namespace
