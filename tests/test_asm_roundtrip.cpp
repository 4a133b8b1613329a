// Assembly, disassembly and assembly again give the same bytes; every named
// command comes back as itself.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "script/command_info.h"
#include "script/disassemble.h"

namespace {

std::vector<uint8_t> Asm(const std::string& src, bool end = true) {
  std::vector<uint8_t> out;
  std::string error;
  AssembleOptions o;
  o.append_end = end;
  EXPECT_TRUE(Assemble(src, "t.s4a", o, &out, &error)) << error << "\n" << src;
  return out;
}

// Disassembles and assembles again; the bytes must not change.
void ExpectRoundTrip(const std::vector<uint8_t>& image) {
  std::string text = DisassembleImage(image.data(), image.size());
  std::vector<uint8_t> again;
  std::string error;
  ASSERT_TRUE(Assemble(text, "dis.s4a", {}, &again, &error)) << error << "\n" << text;
  EXPECT_EQ(again, image) << text;
}

TEST(AsmRoundTrip, SourcesOfEveryOperandKindAndBlock) {
  const char* sources[] = {
      "let v[1], 5\nlet_add v[2], v[1], -3\nlet_word v[3], 0x80000000\n",
      "top:\nwhile v[1] < 10\n  let_add v[1], v[1], 1\n  if v[1] == 5\n    break\n  elseif2 v[1] == 6\n  else\n"
      "  endif\nendwhile\ngoto @top\n",
      "while2 0\nendwhile\nif2 v[1]\nelseif v[2]\nendif\n",
      "do\n  eval v[1] = v[1] + 1\nloop v[1] < 3\ndo\nloop2 0\n",
      "for v[2], 1, 3, 1\n  for v[3], 3, 1, -1\n  endfor\nendfor\n",
      "switch v[1]\ncase 1\ncase 2\n  break\ndefault\nendswitch\n",
      "a:\nb:\ngoto_table v[1], @a, @b, @c\ngosub_table v[2], @c\nc:\nreturn\n",
      "gosub @f\nend\nf:\nreturn\ngoto_if @f, v[1]\ngoto_unless @f, !v[1]\nmenu_event @f\nkey_event @end\nend:\n",
      u8"mes 1, \"今日は、世界。\"\nmes 2, \"quote \\\" back \\\\ raw \\x81\\x01a\"\n",
      "loadgrph 1, -1, 0, 0, 0, \"bg.bmp\"\nloadgrph 1, -1, 0, 0, 0, \"bg.bmp\", v[1], v[2], v[3], v[4]\n"
      "loadgrph 1, -1, 0, 0, 0, \"bg.bmp\", v[1], v[2], v[3], v[4], 7\n",
      "save_game \"SAVE1.DAT\"\nsave_game \"SAVE1.DAT\", v[9]\nset_font 16\nset_font 16, 1\nwait_release\n",
      "eval v[v[1]], &v[3], value(v[2]), -(5), v[(5)], - -5, (v[1] = v[2]) = 3, ~!v[1] * -v[2]\n",
      "eval (1 + 2) * 3, 1 - (2 - 3), 1 << 2 >> 3, (1 || 2) && 3, v[1] & (v[2] | v[3]) ^ 4\n",
      "array_get v[1], 10, 5\narray_set\narray_set 1, 2, 3\ncompare_pairs v[1], 3, 3, 1, 2\n",
      "_put_mes 1, \"x\"\nmes_lib._get_mes_smooth v[1], 2\n_set_cdda_vol 100, 0\n_effect_transition 101, 1, 2\n",
      "save_grph 0, 0, 0, 640, 480, \"shot.bmp\", v[1]\n_tone_copy3 64, 128, 192, 1, 0, 0, 10, 10, 2, 0, 0\n"
      "_load_plugins\n",
      "_set_icon_data 0, 1, 2, 3\n_set_anime_data 0, 0, -1\nread_table v[1], @t, 2, 3\nt:\n.op 0x1000, word 7\n",
      ".op 0x026\n.op 0x1234, bytes 00 ff, str \"a\", byte 3, expr 1, ref v[1]\n.op 0x224, word 99\n",
      ".bytes 01 00 02\n",
  };
  for (const char* src : sources) {
    SCOPED_TRACE(src);
    ExpectRoundTrip(Asm(src));
  }
}

TEST(AsmRoundTrip, BlockSlotsAreReservedAsZeros) {
  std::vector<uint8_t> img = Asm("endwhile\nloop 1\nendfor\nendswitch\n", false);
  std::vector<uint8_t> want = {0x24, 0x02, 8,    0,    0, 0, 0, 0,                           // endwhile W
                               0x26, 0x02, 14,   0,    0, 0, 0, 0, 0x01, 1, 0, 0, 0, 0,     // loop W e
                               0x2f, 0x02, 20,   0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0,    0,    0,    0,                                          // endfor WWWW
                               0x1e, 0x02, 9,    0,    0, 0, 0, 0, 0};                       // endswitch W B
  EXPECT_EQ(img, want);
}

// Sample source text for one operand of each kind.
std::string Sample(char kind, int i) {
  switch (kind) {
    case operand_sig::kExpr: return i % 2 ? "v[1] + " + std::to_string(i) : std::to_string(-i);
    case operand_sig::kRef: return "v[" + std::to_string(100 + i) + "]";
    case operand_sig::kStr: return "\"s" + std::to_string(i) + "\"";
    case operand_sig::kWord: return std::to_string(-i - 1);
    case operand_sig::kOffset: return std::to_string(40 + i);
    case operand_sig::kByte: return std::to_string(200 + i);
  }
  return {};
}

// The source line of a command with every operand present (two of a list).
std::string FullLine(const CommandInfo& c) {
  char buf[80];
  std::string line = CommandDisplayName(c, buf, sizeof buf);
  int n = 0;
  for (const char* k = c.operands; *k; ++k) {
    if (*k == operand_sig::kOptional || *k == operand_sig::kReservedWord || *k == operand_sig::kReservedByte)
      continue;
    int reps = 1;
    char kind = *k;
    if (*k == operand_sig::kRepeat) {
      kind = *++k;
      reps = 2;
    }
    for (int r = 0; r < reps; ++r, ++n) line += (n ? ", " : " ") + Sample(kind, n);
  }
  return line;
}

TEST(AsmRoundTrip, EveryNamedCommandComesBackAsItself) {
  for (const CommandInfo& c : AllCommands()) {
    std::string line = FullLine(c);
    std::vector<uint8_t> img = Asm(line, false);
    std::string back;
    ASSERT_EQ(DisassembleInstruction(img.data(), img.size(), 0, nullptr, &back), img.size()) << line;
    EXPECT_EQ(back, line);
  }
}

TEST(AsmRoundTrip, TableNamesAndOpcodesAreUnique) {
  std::set<std::string> names;
  std::set<std::pair<int, int>> codes;
  for (const CommandInfo& c : AllCommands()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_TRUE(codes.insert({c.opcode, c.sub}).second) << c.name;
    EXPECT_EQ(c.sub != kNoSub, FindLibrary(c.opcode) != nullptr) << c.name;
    EXPECT_EQ(FindCommandByName(c.name), &c);
    EXPECT_EQ(FindCommand(c.opcode, c.sub), &c);
  }
  // Every opcode of the map below 0x1000 is either named or a library.
  const int undefined[][2] = {{0x026, 0x026}, {0x04e, 0x04e}, {0x090, 0x090}, {0x0a7, 0x0a7}, {0x0e8, 0x0ff},
                              {0x104, 0x10f}, {0x11a, 0x1ff}, {0x253, 0x2ff}, {0x303, 0x3ff}, {0x41c, 0x41f},
                              {0x434, 0x43f}, {0x497, 0x4ff}, {0x501, 0xfff}};
  for (int op = 0; op < 0x1000; ++op) {
    bool undef = false;
    for (const auto& r : undefined) undef |= op >= r[0] && op <= r[1];
    bool known = FindCommand(static_cast<uint16_t>(op), kNoSub) || FindLibrary(static_cast<uint16_t>(op));
    EXPECT_EQ(known, !undef) << std::hex << op;
  }
  EXPECT_EQ(FindCommandByName("mes_lib._put_mes"), FindCommandByName("_put_mes"));
  EXPECT_EQ(FindCommandByName("mixer_lib._put_mes"), nullptr);
  EXPECT_EQ(FindCommandByName("no_such"), nullptr);
}

}  // namespace
