// Byte access to string variables and the string commands in their three
// forms. String variable k starts at variable 7000 + 64k in the harness.
#include "test_var_run.h"

namespace {

TEST(VarBytes, PokeAndPeekLowByteFirst) {
  VarRun r;
  r.Clean(
      "poke32 0, 0, 0x44332211\n"
      "poke16 0, 4, 0xBBAA\n"
      "poke24 0, 6, 0x665544\n"
      "poke8 0, 9, 0x1FF\n"
      "peek8 v[1], 0, 1\n"
      "peek16 v[2], 0, 3\n"
      "peek24 v[3], 0, 0\n"
      "peek32 v[4], 0, 6\n"
      "poke_text 1, 0, \"ab$AR1\"\n"
      "poke_string 2, 0, \"xy\"\n");
  EXPECT_EQ(r.Bytes(0, 10), std::string("\x11\x22\x33\x44\xaa\xbb\x44\x55\x66\xff", 10));
  EXPECT_EQ(r.Var(1), 0x22);
  EXPECT_EQ(r.Var(2), 0xaa44);
  EXPECT_EQ(r.Var(3), 0x332211);
  EXPECT_EQ(r.Var(4), static_cast<int32_t>(0xff665544));
  EXPECT_EQ(r.Bytes(1, 5), std::string("ab34\0", 5));
  EXPECT_EQ(r.Bytes(2, 3), std::string("xy\0", 3));
}

TEST(VarBytes, PokeTextKeepsTheBytesAfterIt) {
  VarRun r;
  r.Prepare("poke_text 0, 1, \"ab\"");
  r.SetStr(0, "XXXX");
  r.Go();
  EXPECT_EQ(r.Str(0), "XabX");
}

TEST(VarStrings, CopyInItsThreeForms) {
  VarRun r;
  r.Prepare(
      "let v[5], 12\n"
      "text_copy 0, 0, \"a$AR5b\"\n"    // X: expanded
      "text_copy_r 1, 0, \"a$AR5b\"\n"  // R: raw
      "text_copy_v 2, 0, 0, 1\n"        // V: from string variable 0 at offset 1
      "text_copy2 3, 2, \"z\"\n");
  r.SetStr(3, "0123");
  r.Go();
  EXPECT_EQ(r.BoxCount(), 0u);
  EXPECT_EQ(r.Str(0), "a12b");
  EXPECT_EQ(r.Str(1), "a$AR5b");
  EXPECT_EQ(r.Str(2), "12b");
  EXPECT_EQ(r.Str(3), "01z");
}

TEST(VarStrings, AppendAndCopyCounts) {
  VarRun r;
  r.Prepare(
      "text_cat 0, \"cd\"\n"
      "text_cat_v 1, 1, 0\n"  // onto itself
      "text_ncat_r 2, \"xyz\", 2\n"
      "text_ncopy 3, 0, \"ab\", 4\n"      // padded with NULs
      "text_ncopy 4, 0, \"abcdef\", 3\n"  // cut, no NUL
      "text_ncat 5, \"xyz\", -1\n");      // a negative count has no limit
  r.SetStr(0, "ab");
  r.SetStr(1, "ab");
  r.SetStr(2, "-");
  r.SetStr(3, "XXXXXXXX");
  r.SetStr(4, "XXXXX");
  r.Go();
  EXPECT_EQ(r.BoxCount(), 0u);
  EXPECT_EQ(r.Str(0), "abcd");
  EXPECT_EQ(r.Str(1), "abab");
  EXPECT_EQ(r.Str(2), "-xy");
  EXPECT_EQ(r.Bytes(3, 8), std::string("ab\0\0XXXX", 8));
  EXPECT_EQ(r.Str(4), "abcXX");
  EXPECT_EQ(r.Str(5), "xyz");
}

TEST(VarStrings, DoubleByteCountsKeepCharactersWhole) {
  VarRun r;
  r.Prepare(
      "text_mbncat 0, \"あいう\", 2\n"
      "text_mbncat_v 1, 9, 0, 5\n"          // ends in a lead byte: cut
      "text_mbncopy_r 2, 0, \"あい\", 4\n"  // two characters, two NULs
      "text_mbncopy 3, 0, \"あいう\", 2\n"  // cut after two, no NUL
      "text_mblen_v v[1], 9, 0\n"
      "text_len_v v[2], 9, 0\n"
      "mb_char_bytes_v v[3], 9, 0, 2\n"
      "mb_char_bytes_v v[4], 9, 0, 9\n");
  r.SetStr(0, "A");
  r.SetStr(2, "XXXXXXXX");
  r.SetStr(3, "XXXXXX");
  r.SetStr(9, "a\x82\xa0\x82");
  r.Go();
  EXPECT_EQ(r.BoxCount(), 0u);
  EXPECT_EQ(r.Str(0), "A\x82\xa0\x82\xa2");
  EXPECT_EQ(r.Str(1), "a\x82\xa0");
  EXPECT_EQ(r.Bytes(2, 8), std::string("\x82\xa0\x82\xa2\0\0XX", 8));
  EXPECT_EQ(r.Bytes(3, 6), std::string("\x82\xa0\x82\xa2XX", 6));
  EXPECT_EQ(r.Var(1), 2);  // the dangling lead byte is no character
  EXPECT_EQ(r.Var(2), 4);
  EXPECT_EQ(r.Var(3), 3);
  EXPECT_EQ(r.Var(4), 3);
}

TEST(VarStrings, NumbersToTextAndBack) {
  const struct {
    const char* args;
    const char* want;
  } cases[] = {
      {"-1, 16", "ffffffff"}, {"-1, 10", "-1"}, {"5, 2", "101"},
      {"35, 36", "z"},        {"0, 8", "0"},    {"-2147483648, 10", "-2147483648"},
      {"255, 1", ""},         {"255, 37", ""},  // no such radix: an empty string
  };
  for (const auto& c : cases) {
    VarRun r;
    r.Prepare(std::string("int_to_text 0, 0, ") + c.args);
    r.SetStr(0, "junk");
    r.Go();
    EXPECT_EQ(r.BoxCount(), 0u);
    EXPECT_EQ(r.Str(0), c.want) << c.args;
  }

  VarRun t;
  t.Prepare(
      "text_to_int v[1], \" \t-42xyz\"\n"
      "text_to_int_r v[2], \"+7\"\n"
      "text_to_int_v v[3], 0, 0\n"
      "text_to_int v[4], \"x1\"\n");
  t.SetStr(0, "123");
  t.Go();
  EXPECT_EQ(t.Var(1), -42);
  EXPECT_EQ(t.Var(2), 7);
  EXPECT_EQ(t.Var(3), 123);
  EXPECT_EQ(t.Var(4), 0);
}

TEST(VarStrings, DifferAnswersOneOrZero) {
  const struct {
    const char* line;
    int32_t want;
  } cases[] = {
      {"text_differ v[1], 0, 0, \"abc\"", 0},
      {"text_differ v[1], 0, 0, \"abd\"", 1},  // not an ordering
      {"text_differ v[1], 0, 0, \"ab\"", 1},
      {"text_differ_r v[1], 0, 0, \"abc\"", 0},
      {"text_differ_v v[1], 0, 0, 1, 0", 1},
      {"text_idiffer v[1], 0, 0, \"ABC\"", 0},
      {"text_idiffer_v v[1], 0, 0, 2, 0", 0},
      {"text_ndiffer v[1], 0, 0, 2, \"abd\"", 0},  // X: the count before the string
      {"text_ndiffer v[1], 0, 0, 3, \"abd\"", 1},
      {"text_ndiffer_v v[1], 0, 0, 1, 0, 2", 0},  // V: the count last
      {"text_ndiffer_v v[1], 0, 0, 1, 0, 3", 1},
      {"text_nidiffer_r v[1], 0, 0, 3, \"ABx\"", 1},
      {"text_mbdiffer v[1], 3, 0, \"\\x82\\x60b\"", 0},
      {"text_mbidiffer v[1], 3, 0, \"\\x82\\x81B\"", 0},  // full-width A and a
      {"text_idiffer v[1], 3, 0, \"\\x82\\x81B\"", 1},    // bytes only
      {"text_mbndiffer v[1], 3, 0, 1, \"\\x82\\x60x\"", 0},
      {"text_mbnidiffer_v v[1], 3, 0, 4, 0, 1", 0},
      {"text_len v[1], \"ab$AR9\"", 4},
      {"text_len_r v[1], \"ab$AR9\"", 6},
      {"text_mblen_r v[1], \"\\x82\\x60b\"", 2},
  };
  for (const auto& c : cases) {
    VarRun r;
    r.Prepare(c.line);
    r.SetVar(9, 10);
    r.SetStr(0, "abc");
    r.SetStr(1, "abd");
    r.SetStr(2, "aBC");
    r.SetStr(3,
             "\x82\x60"
             "b");
    r.SetStr(4,
             "\x82\x81"
             "Bq");
    r.Go();
    EXPECT_EQ(r.BoxCount(), 0u) << c.line;
    EXPECT_EQ(r.Var(1), c.want) << c.line;
    EXPECT_EQ(r.Str(0), "abc") << c.line;
  }
}

TEST(VarStrings, StringAreasStayInsideTheTable) {
  // The last variable is 7999: string variable 3 moved to 7999 has 4 bytes.
  const char* faults[] = {
      "set_array_base 3, v[7999]\ntext_copy 3, 0, \"abcd\"",  // the NUL would be byte 32000
      "set_array_base 3, v[7999]\ntext_ncopy 3, 0, \"a\", 5",
      "set_array_base 3, v[7999]\npoke32 3, 1, 0",
      "set_array_base 3, v[7999]\npeek16 v[1], 3, 3",
      "set_array_base 3, v[7999]\nint_to_text 3, 0, 12345, 10",
      "text_ncopy 0, 0, \"a\", -1",  // a pad of 4 GB
      "text_mbncopy 0, 0, \"a\", -1",
      "poke8 0, -28001, 1",        // before the table
      "text_copy 1024, 0, \"a\"",  // no such string variable
      "text_len_v v[1], -1, 0",
      "set_array_base 3, v[8000]\ntext_len_v v[1], 3, 0",
  };
  for (const char* src : faults) {
    VarRun r;
    r.Faults(std::string(src) + "\nlet v[2], 1");
    EXPECT_EQ(r.Var(2), 0) << src;
    EXPECT_EQ(r.Var(7999), 0) << src;
  }

  // A string that runs to the end of the table ends there; appending to it
  // has no room and faults.
  VarRun end;
  end.Prepare("set_array_base 3, v[7998]\ntext_len_v v[1], 3, 0\ntext_copy_v 0, 0, 3, 5\n");
  end.SetVar(7998, 0x41414141);
  end.SetVar(7999, 0x42424242);
  end.Go();
  EXPECT_EQ(end.BoxCount(), 0u);
  EXPECT_EQ(end.Var(1), 8);
  EXPECT_EQ(end.Str(0), "BBB");

  VarRun cat;
  cat.Prepare("set_array_base 3, v[7999]\ntext_cat 3, \"\"\nlet v[2], 1");
  cat.SetVar(7999, 0x42424242);
  cat.Go();
  EXPECT_TRUE(cat.Stopped());
  EXPECT_EQ(cat.BoxCount(), 1u);
  EXPECT_EQ(cat.Var(2), 0);
}

}  // namespace
