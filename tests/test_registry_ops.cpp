// The registry: path splitting, the file-backed store and the commands.
#include <gtest/gtest.h>

#include "storage/registry.h"
#include "test_storage_fixture.h"

namespace {

TEST(RegistryOps, PathsSplitIntoRootKeyAndValue) {
  struct Case {
    const char* path;
    bool ok;
    int root;
    const char* key;
    const char* value;
  } cases[] = {
      {"1:\\Software\\Example\\Name", true, 1, "Software\\Example", "Name"},
      {"1:\\Software\\Example\\", true, 1, "Software\\Example", ""},  // the default value
      {"1:\\Name", true, 1, "", "Name"},                              // a value under the root
      {"1:xName", true, 1, "", "Name"},                               // characters 1 and 2 are not examined
      {"2:\\Soft\\\x95\x5c", true, 2, "Soft", "\x95\x5c"},            // 表: its trail byte is no separator
      {"6:\\\\A\\B", true, 6, "A", "B"},
      {"1:", false, 0, "", ""},
      {"7:\\A\\B", false, 0, "", ""},
      {"x:\\A\\B", false, 0, "", ""},
  };
  for (const Case& c : cases) {
    RegPath p;
    ASSERT_EQ(SplitRegistryPath(c.path, &p), c.ok) << c.path;
    if (!c.ok) continue;
    EXPECT_EQ(p.root, c.root) << c.path;
    EXPECT_EQ(p.key, c.key) << c.path;
    EXPECT_EQ(p.value, c.value) << c.path;
  }
}

TEST(RegistryOps, ScriptsStoreReadTestAndDeleteValues) {
  StorageFixture f;
  ASSERT_TRUE(
      f.r.Load("reg_set_string \"1:\\\\Software\\\\Example\\\\Name\", \"Molpe\"\n"
               "reg_set_string \"1:\\\\Software\\\\Example\\\\\", \"default\"\n"
               "reg_set_string \"1:\\\\Top\", \"root value\"\n"
               "reg_set_dword \"1:\\\\SOFTWARE\\\\example\\\\Count\", v[10]\n"
               "reg_get v[20], \"1:\\\\software\\\\EXAMPLE\\\\count\"\n"
               "reg_exist v[1], \"1:\\\\Software\\\\Example\"\n"
               "reg_exist v[2], \"1:\\\\Software\\\\Example\\\\Missing\"\n"
               "reg_exist v[3], \"1:\\\\Top\"\n"
               "reg_set_string \"1:\\\\Software\\\\Sub\", \"value named like a key\"\n"
               "reg_set_string \"1:\\\\Software\\\\Sub\\\\Inner\", \"x\"\n"
               "reg_delete \"1:\\\\Software\\\\Sub\"\n"
               "reg_exist v[4], \"1:\\\\Software\\\\Sub\\\\Inner\"\n"
               "reg_exist v[5], \"1:\\\\Software\\\\Sub\"\n"
               "reg_delete \"1:\\\\Software\\\\Sub\"\n"
               "reg_exist v[6], \"1:\\\\Software\\\\Sub\"\n"))
      << f.r.error;
  f.r.SetVar(10, 0x12345678);
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(20), 0x12345678);
  EXPECT_EQ(f.r.Var(1), 1);  // a key, with no value of that name
  EXPECT_EQ(f.r.Var(2), 0);
  EXPECT_EQ(f.r.Var(3), 1);
  EXPECT_EQ(f.r.Var(4), 0);  // the key went, with its subkeys
  EXPECT_EQ(f.r.Var(5), 1);  // the value of the same name in the parent stayed
  EXPECT_EQ(f.r.Var(6), 0);  // the second delete took the value
  EXPECT_EQ(f.host.boxes.size(), 0u);

  // A fresh engine on the same writable directory sees the stored values.
  StorageFixture g;
  g.e.storage.save_dir = f.save;
  char buf[32];
  ASSERT_EQ(RegReadString(g.e, "1:\\Software\\Example\\", buf, sizeof(buf)), 1);
  EXPECT_STREQ(buf, "default");
  ASSERT_EQ(RegReadString(g.e, "1:\\software\\example\\NAME", buf, sizeof(buf)), 1);
  EXPECT_STREQ(buf, "Molpe");
  ASSERT_EQ(RegReadString(g.e, "1:\\Software\\Example\\Name", buf, 4), 1);  // cut to the room
  EXPECT_STREQ(buf, "Mol");
  EXPECT_EQ(RegExists(g.e, "2:\\Software\\Example"), 0);  // roots are separate
}

TEST(RegistryOps, FailuresShowTheirBoxesAndStop) {
  struct Case {
    const char* script;
    const char* box;
  } cases[] = {
      {"reg_set_string \"9:\\\\A\\\\B\", \"x\"\n", "RegCreateKeyExができません (TEST.SO4)"},
      {"reg_get v[1], \"1:\\\\Nowhere\\\\X\"\n", "RegOpenKeyExができません (TEST.SO4)"},
      {"reg_get v[1], \"1:\\\\X\"\n", "RegQueryValueExができません (TEST.SO4)"},
      {"reg_delete \"1:\\\\Nowhere\\\\X\"\n", "RegOpenKeyExができません (TEST.SO4)"},
      {"reg_delete \"1:\\\\X\"\n", "RegDeleteValueができません (TEST.SO4)"},
      {"reg_delete \"1:\"\n", "RegOpenKeyExができません (TEST.SO4)"},
  };
  for (const Case& c : cases) {
    StorageFixture f;
    // The reg_exist after the failing command must not run.
    ASSERT_TRUE(f.r.Load(std::string(c.script) + "reg_exist v[9], \"1:\\\\\"\n")) << f.r.error;
    f.r.Steps(1);
    EXPECT_EQ(f.r.Var(9), 0) << c.script;
    ASSERT_EQ(f.host.boxes.size(), 1u) << c.script;
    EXPECT_EQ(f.Box(0), c.box) << c.script;
    EXPECT_EQ(f.host.boxes[0].type, kBoxRetryCancel | kBoxIconWarning);
  }
  // The store file cannot be written: the value is not kept either.
  StorageFixture f;
  f.files.create.fail = 1;
  EXPECT_EQ(RegSetString(f.e, "1:\\A\\B", "x"), 0);
  EXPECT_EQ(f.Box(0), "RegSetValueExができません (TEST.SO4)");
  EXPECT_EQ(RegExists(f.e, "1:\\A\\B"), 0);
}

TEST(RegistryOps, ReadsStayInsideTheVariableTable) {
  StorageFixture f;
  f.r.saved_vars = 0;
  f.r.extra_vars = 0;  // 2000 variables
  std::vector<uint8_t> big(64, 0xab);
  ASSERT_TRUE(f.r.Load("reg_get v[1998], \"1:\\\\Big\"\nreg_set_binary v[1999], 2, \"1:\\\\Over\"\n")) << f.r.error;
  ASSERT_EQ(RegSetBinary(f.e, "1:\\Big", big.data(), big.size()), 1);
  f.r.SetVar(1997, 7);
  f.r.Steps(1);
  EXPECT_EQ(f.r.Var(1997), 7);
  EXPECT_EQ(f.r.Var(1998), static_cast<int32_t>(0xabababab));
  EXPECT_EQ(f.r.Var(1999), static_cast<int32_t>(0xabababab));
  ASSERT_EQ(f.host.boxes.size(), 1u);  // reg_set_binary past the end of the table
  EXPECT_EQ(f.Box(0), "変数の番号が範囲外です (TEST.SO4)");
  EXPECT_EQ(RegExists(f.e, "1:\\Over"), 0);
}

}  // namespace

namespace {

TEST(RegistryOps, ADamagedStoreIsKeptAsideNotOverwritten) {
  StorageFixture f;
  f.Put(f.save + "/registry.txt", "not a registry store\n");
  EXPECT_EQ(RegExists(f.e, "1:\\A\\B"), 0);
  EXPECT_EQ(RegSetString(f.e, "1:\\A\\B", "x"), 1);
  EXPECT_EQ(f.Get(f.save + "/registry.txt.damaged"), "not a registry store\n");
  RegistryStore back;
  ASSERT_TRUE(ParseRegistry(f.Get(f.save + "/registry.txt"), &back));
  int k = FindRegKey(back, 1, "a");
  ASSERT_GE(k, 0);
  ASSERT_EQ(back.keys[k].values.size(), 1u);
  EXPECT_EQ(back.keys[k].values[0].type, kRegSz);
  EXPECT_EQ(std::string(back.keys[k].values[0].data.begin(), back.keys[k].values[0].data.end()), std::string("x", 2));

  // A store that exists but cannot be read is never replaced.
  StorageFixture g;
  g.e.storage.save_dir = f.save;
  g.files.read.fail = 1;
  EXPECT_EQ(RegSetString(g.e, "1:\\C", "y"), 0);
  EXPECT_EQ(g.Box(0), "RegCreateKeyExができません (TEST.SO4)");
  EXPECT_EQ(RegSetString(g.e, "1:\\C", "y"), 1);
  char buf[8];
  ASSERT_EQ(RegReadString(g.e, "1:\\A\\B", buf, sizeof(buf)), 1);
  EXPECT_STREQ(buf, "x");
}

}  // namespace
