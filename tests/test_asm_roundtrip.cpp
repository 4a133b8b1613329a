// Assembly, disassembly and assembly again give the same bytes; every named
// command comes back as itself.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "script/command_info.h"
#include "script/disassemble.h"

namespace {

// Assembly failure is recorded with EXPECT, not ASSERT, so the caller still runs and gets whatever
// bytes were produced, possibly none. Pass end = false when the result must hold just the
// instructions of src, as the tests comparing whole images or sizes do.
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
  // Both listing styles must assemble to the same image, so turning offsets on may add to the text
  // but never change its meaning.
  for (bool offsets : {false, true}) {
    DisassembleOptions o;
    o.offsets = offsets;
    std::string text = DisassembleImage(image.data(), image.size(), o);
    std::vector<uint8_t> again;
    std::string error;
    // Default options are used here, so how the image ends has to be carried by the listing
    // itself. A failed ASSERT leaves only this helper, and the calling test goes on to its next
    // source.
    ASSERT_TRUE(Assemble(text, "dis.s4a", {}, &again, &error)) << error << "\n" << text;
    EXPECT_EQ(again, image) << text;
  }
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
      "mes 1, \"今日は、世界。\"\nmes 2, \"quote \\\" back \\\\ raw \\x81\\x01a\"\n",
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
      "gosub_text_table v[1], @n+4, @n\nreturn\nn: .op 0x1000, str \"OPENING.SO4\"\n.op 0x1001, str \"\"\n",
  };
  for (const char* src : sources) {
    // ExpectRoundTrip sees only bytes; the trace adds the source they came from to a failure
    // message.
    SCOPED_TRACE(src);
    ExpectRoundTrip(Asm(src));
  }
}

// Random well-formed expression code: every shape of operator nesting must
// print as infix that compiles back to the same bytes.
std::vector<uint8_t> RandomExpr(std::mt19937& rng) {
  static const uint8_t kOps[] = {0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e,
                                 0x8f, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9b};
  static const uint32_t kValues[] = {0, 1, 5, 0xffffffff, 0x80000000, 12345};
  std::vector<uint8_t> code;
  int depth = 0;
  int steps = 1 + static_cast<int>(rng() % 12);
  // The first `steps` rounds mix pushes and operators at random. After them a push is possible
  // only at depth 0, so operators alone run until one value remains. With depth 3 at that point,
  // two binary operators end the loop, with any number of unary ones between them. The depth never
  // returns to 0 after the first push, since a binary operator needs two entries and leaves one.
  for (int i = 0; i < steps || depth != 1; ++i) {
    bool push = depth == 0 || (i < steps && rng() % 2);
    if (push) {
      code.push_back(rng() % 2 ? 0x01 : 0x02);
      uint32_t v = kValues[rng() % 6];
      // Values are stored low byte first: 12345 is 0x3039 and becomes 39 30 00 00.
      for (int k = 0; k < 4; ++k) code.push_back(static_cast<uint8_t>(v >> (8 * k)));
      ++depth;
      continue;
    }
    uint8_t op = kOps[rng() % sizeof kOps];
    // Codes from 0x88 up take two entries and leave one; those below leave the depth as it is.
    // With a single entry a binary code would underflow the stack, so a unary one replaces it.
    if (op >= 0x88 && depth < 2) op = 0x83;
    code.push_back(op);
    if (op >= 0x88) --depth;
  }
  // The zero ends the expression and counts as part of it, which is why the decoder must report
  // the whole vector as used.
  code.push_back(0);
  return code;
}

TEST(AsmRoundTrip, RandomExpressionCodePrintsAndCompilesBack) {
  // The seed is fixed and RandomExpr takes plain remainders of the generator, whose sequence the
  // C++ standard defines, so each run checks the same 3000 expressions.
  std::mt19937 rng(4242);
  for (int n = 0; n < 3000; ++n) {
    std::vector<uint8_t> code = RandomExpr(rng);
    std::string text;
    size_t used = 0;
    ASSERT_TRUE(DecodeExpression(code.data(), code.size(), &used, &text));
    ASSERT_EQ(used, code.size());
    std::vector<uint8_t> img = Asm("eval " + text, false);
    // Asm may return an empty image after a failure; this stops the test before begin() + 4 would
    // pass the end.
    ASSERT_GE(img.size(), 4u);
    // Skipping the 4-byte header leaves the one operand of eval, which must equal the generated
    // code, including its closing zero. Missing or misplaced parentheses in the text would change
    // the operator order and show here.
    EXPECT_EQ(std::vector<uint8_t>(img.begin() + 4, img.end()), code) << text;
  }
}

TEST(AsmRoundTrip, BlockSlotsAreReservedAsZeros) {
  std::vector<uint8_t> img = Asm("endwhile\nloop 1\nendfor\nendswitch\n", false);
  // The third and fourth bytes of an instruction are its size with the header included. endwhile
  // is 4 + 4 = 8; loop is 4 + 4 + 6 = 14, the six being a tag, four value bytes and the closing
  // zero. The block ends stand without their openings, and the slots still come out as zeros.
  std::vector<uint8_t> want = {0x24, 0x02, 8,  0, 0, 0, 0, 0,                                         // endwhile W
                               0x26, 0x02, 14, 0, 0, 0, 0, 0, 0x01, 1, 0, 0, 0, 0,                    // loop W e
                               0x2f, 0x02, 20, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // endfor WWWW
                               0x1e, 0x02, 9,  0, 0, 0, 0, 0, 0};                                     // endswitch W B
  EXPECT_EQ(img, want);
}

// Sample source text for one operand of each kind.
std::string Sample(char kind, int i) {
  // These strings are compared with the disassembler's output, so they must be spelled exactly as
  // it prints them. The index goes into each value, so swapped or repeated operands show up.
  switch (kind) {
    case operand_sig::kExpr:
      return i % 2 ? "v[1] + " + std::to_string(i) : std::to_string(-i);
    case operand_sig::kRef:
      return "v[" + std::to_string(100 + i) + "]";
    case operand_sig::kStr:
      return "\"s" + std::to_string(i) + "\"";
    case operand_sig::kWord:
      return std::to_string(-i - 1);
    case operand_sig::kOffset:
      return std::to_string(40 + i);
    case operand_sig::kByte:
      return std::to_string(200 + i);
  }
  return {};
}

// The source line of a command with every operand present (two of a list),
// or with only the required ones.
std::string Line(const CommandInfo& c, bool full) {
  char buf[80];
  std::string line = CommandDisplayName(c, buf, sizeof buf);
  int n = 0;
  for (const char* k = c.operands; *k; ++k) {
    if (*k == operand_sig::kOptional && !full) break;
    // Reserved slots take no source text, and the optional marker is no operand itself; neither
    // may advance n, or the commas and sample values would shift.
    if (*k == operand_sig::kOptional || *k == operand_sig::kReservedWord || *k == operand_sig::kReservedByte) continue;
    int reps = 1;
    char kind = *k;
    if (*k == operand_sig::kRepeat) {
      // The repeat marker stands before the kind it repeats, so k moves on here and the loop's own
      // step then passes that kind.
      kind = *++k;
      reps = full ? 2 : 0;
    }
    // n counts printed operands, not signature characters. A word followed by a repeated
    // expression gives " -1, v[1] + 1, -2" in full and " -1" in the short form.
    for (int r = 0; r < reps; ++r, ++n) line += (n ? ", " : " ") + Sample(kind, n);
  }
  return line;
}

TEST(AsmRoundTrip, EveryNamedCommandComesBackAsItself) {
  for (const CommandInfo& c : AllCommands()) {
    for (bool full : {true, false}) {
      std::string line = Line(c, full);
      std::vector<uint8_t> img = Asm(line, false);
      std::string back;
      // The used size must equal the image size; a decoder that stopped early could otherwise pass
      // with a plausible line.
      ASSERT_EQ(DisassembleInstruction(img.data(), img.size(), 0, nullptr, &back), img.size()) << line;
      EXPECT_EQ(back, line);
    }
  }
}

TEST(AsmRoundTrip, SubCommandsFollowTheHeader) {
  // A byte for the libraries, a word for grph_lib and save_grph.
  EXPECT_EQ(Asm("_get_mes_smooth v[1], 2", false),
            (std::vector<uint8_t>{0xe7, 0, 17, 0, 2, 0x02, 1, 0, 0, 0, 0, 0x01, 2, 0, 0, 0, 0}));
  EXPECT_EQ(Asm("_load_plugins", false), (std::vector<uint8_t>{0xd1, 0, 8, 0, 36, 0, 0, 0}));
  // Four header bytes, one sub-command byte and four operands of six bytes each make 29.
  EXPECT_EQ(Asm("extend02._find_positive v[1], 0, v[2], 3", false).size(), 4u + 1 + 6 * 2 + 6 * 2);
}

TEST(AsmRoundTrip, TableNamesAndOpcodesAreUnique) {
  std::set<std::string> names;
  std::set<std::pair<int, int>> codes;
  for (const CommandInfo& c : AllCommands()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_TRUE(codes.insert({c.opcode, c.sub}).second) << c.name;
    EXPECT_EQ(c.sub != kNoSub, FindLibrary(c.opcode) != nullptr) << c.name;
    // Comparing addresses, not contents, requires both lookups to return the table's own entry, so
    // a duplicate or shadowed row would show.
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
  // A sub-command is found by its bare name or with its own library in front; another library's
  // prefix must not match.
  EXPECT_EQ(FindCommandByName("mes_lib._put_mes"), FindCommandByName("_put_mes"));
  EXPECT_EQ(FindCommandByName("mixer_lib._put_mes"), nullptr);
  EXPECT_EQ(FindCommandByName("no_such"), nullptr);
}

}  // namespace
