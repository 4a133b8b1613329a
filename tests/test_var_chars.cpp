// The character class commands: expression and string-variable forms.
#include "test_var_run.h"

namespace {

// Feeds single characters to the class commands and compares the result in v[1] with the expected
// class or byte type. One test passes the character code as an operand; the other stores bytes in
// string variables and passes a variable number and a byte offset. Both load the script with
// Prepare, set up variables and only then call Go, so the script sees those values.
struct ClassCase {
  const char* line;  // into v[1]
  int32_t want;
};

// Two-byte codes hold the lead byte in the high half: 0x82A0 is 0x82 then 0xA0. 0x8120 is not
// legal because 0x20 cannot be a trail byte. The second operand of mb_byte_type is the type of the
// byte before: after a lead byte (1), 0xA0 is a trail byte (2) and 0x20 is invalid (-1).
TEST(VarChars, ClassTests) {
  const ClassCase cases[] = {
      {"is_csym v[1], 0x5F", 1},
      {"is_csym v[1], 0x2D", 0},
      {"is_csymf v[1], 0x35", 0},
      {"is_alpha v[1], 0x141", 1},  // the low 8 bits: 'A'
      {"is_alnum v[1], 0x39", 1},
      {"is_digit v[1], 0x61", 0},
      {"is_xdigit v[1], 0x66", 1},
      {"is_xdigit v[1], 0x67", 0},
      {"is_space v[1], 9", 1},
      {"is_print v[1], 0x20", 1},
      {"is_graph v[1], 0x20", 0},
      {"is_cntrl v[1], 0x7F", 1},
      {"is_ascii v[1], 0x80", 0},
      {"is_punct v[1], 0x40", 1},
      {"is_lower v[1], 0x41", 0},
      {"is_upper v[1], 0x41", 1},
      {"is_alpha v[1], 0xB1", 0},  // half-width kana is no ASCII letter
      {"is_mbalpha v[1], 0xB1", 1},
      {"is_mbalnum v[1], 0xA1", 0},
      {"is_mbkpunct v[1], 0xA1", 1},
      {"is_mbkalnum v[1], 0xA5", 0},
      {"is_mbkana v[1], 0xA5", 1},
      {"is_mbgraph v[1], 0xDF", 1},
      {"is_mbpunct v[1], 0xA4", 1},
      {"is_mbprint v[1], 0x80", 0},
      {"is_mblead v[1], 0x82", 1},
      {"is_mblead v[1], 0xA0", 0},
      {"is_mbtrail v[1], 0x7F", 0},
      {"is_mbtrail v[1], 0x40", 1},
      {"is_mbcalpha v[1], 0x41", 1},
      {"is_mbcalpha v[1], 0x82A0", 1},
      {"is_mbcalpha v[1], 0x8140", 0},
      {"is_mbcdigit v[1], 0x824F", 1},
      {"is_mbcdigit v[1], 0x38", 1},
      {"is_mbchira v[1], 0x82A0", 1},
      {"is_mbchira v[1], 0x8341", 0},
      {"is_mbckata v[1], 0x8341", 1},
      {"is_mbckata v[1], 0x837F", 0},
      {"is_mbcl0 v[1], 0x82A0", 1},
      {"is_mbcl1 v[1], 0x889F", 1},
      {"is_mbcl2 v[1], 0x889F", 0},
      {"is_mbcl2 v[1], 0xEAA4", 1},
      {"is_mbclegal v[1], 0x8120", 0},
      {"is_mbclegal v[1], 0x1FC40", 1},  // the low 16 bits
      {"is_mbcspace v[1], 0x8140", 1},
      {"is_mbcspace v[1], 0x20", 1},
      {"is_mbcsymbol v[1], 0x8141", 1},
      {"is_mbcupper v[1], 0x8260", 1},
      {"is_mbclower v[1], 0x8260", 0},
      {"is_mbclower v[1], 0x8281", 1},
      {"is_mbcprint v[1], 0x889F", 1},
      {"mb_byte_type v[1], 0, 0x82", 1},
      {"mb_byte_type v[1], 1, 0xA0", 2},
      {"mb_byte_type v[1], 1, 0x20", -1},
      {"mb_byte_type v[1], 0, 0x41", 0},
      {"mb_byte_type v[1], 0, 0xB1", 0},
      {"mb_byte_type v[1], 0, 0x80", -1},
  };
  for (const ClassCase& c : cases) {
    VarRun r;
    r.Prepare(c.line);
    // Neither 0 nor any other expected result is 99, so a command that writes nothing cannot pass.
    r.SetVar(1, 99);
    r.Go();
    EXPECT_EQ(r.BoxCount(), 0u) << c.line;
    EXPECT_EQ(r.Var(1), c.want) << c.line;
  }
}

TEST(VarChars, StringVariableForms) {
  const ClassCase cases[] = {
      {"is_mbchira_v v[1], 0, 0", 1},                                    // the character あ, read whole
      {"is_mbchira_v v[1], 0, 1", 0},                                    // its trail byte alone
      {"is_mbckata_v v[1], 0, 2", 1},  {"is_mbcalpha_v v[1], 0, 4", 1},  // 'x' then a NUL
      {"is_mbclegal_v v[1], 0, 4", 0}, {"is_mbcalpha_v v[1], 1, 0", 0},  // a lead byte before the NUL is read alone
      {"is_alpha_v v[1], 2, 0", 1},  // the ASCII sv forms only ask for a non-zero byte
      {"is_digit_v v[1], 2, 1", 0},    {"is_mbalpha_v v[1], 2, 0", 0},  // '1'
      {"is_mbkana_v v[1], 2, 2", 1},   {"mb_byte_type_v v[1], 0, 0, 0", 1}, {"mb_byte_type_v v[1], 0, 1, 1", 2},
  };
  for (const ClassCase& c : cases) {
    VarRun r;
    r.Prepare(c.line);
    // Offsets 0 and 2 start two-byte characters, 0x82A0 and 0x8341, and offset 4 is the single
    // byte x. Offset 1 falls inside the first character, where 0xA0 is no lead byte and is read
    // alone.
    r.SetStr(0, "\x82\xa0\x83\x41x");
    r.SetStr(1, "\x82");
    // The explicit length keeps the bytes after the NUL; without it the string would end at '1'
    // and offset 2 would not hold 0xA6.
    r.SetStr(2, std::string("1\0\xa6", 3));
    r.Go();
    EXPECT_EQ(r.BoxCount(), 0u) << c.line;
    EXPECT_EQ(r.Var(1), c.want) << c.line;
  }
}

}  // namespace
