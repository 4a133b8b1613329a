// The disassembler on damaged images: generic forms that assemble back to the
// same bytes, never a read outside the image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "script/disassemble.h"

namespace {

std::vector<uint8_t> Reassemble(const std::vector<uint8_t>& image, std::string* text) {
  *text = DisassembleImage(image.data(), image.size());
  std::vector<uint8_t> again;
  std::string error;
  EXPECT_TRUE(Assemble(*text, "dis.s4a", {}, &again, &error)) << error << "\n" << *text;
  return again;
}

struct HostileCase {
  const char* what;
  std::vector<uint8_t> image;
  const char* shows;  // a part of the expected text
};

TEST(AsmHostile, DamagedImagesRoundTripThroughGenericForms) {
  const HostileCase cases[] = {
      {"empty", {}, ".no_end"},
      {"truncated header", {0x00, 0x02, 0x0a}, ".bytes 00 02 0a"},
      {"size past the end", {0x00, 0x02, 0x40, 0x00, 0x02, 0x01}, ".bytes 00 02 40 00 02 01"},
      {"size below 4", {0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x04, 0x00}, ".bytes 01 00 02 00"},
      {"string without NUL",
       {0x09, 0x00, 0x0b, 0x00, 0x01, 1, 0, 0, 0, 0, 'a', 0x01, 0, 4, 0},
       ".op 0x0009, bytes 01 01 00 00 00 00 61"},
      {"stray expression byte", {0x00, 0x02, 0x0a, 0x00, 0x02, 1, 0, 0, 0, 0x50, 0x01, 0, 4, 0}, ".op 0x0200"},
      {"expression without end", {0x3d, 0x02, 0x09, 0x00, 0x01, 1, 0, 0, 0, 0x01, 0, 4, 0}, ".op 0x023d"},
      {"operands left over", {0x8f, 0x00, 0x05, 0x00, 0x07, 0x01, 0, 4, 0}, ".op 0x008f, bytes 07"},
      {"unknown sub-command", {0xe7, 0x00, 0x05, 0x00, 0x63, 0x01, 0, 4, 0}, ".op 0x00e7, bytes 63"},
      {"opcode above 0x0fff", {0x34, 0x12, 0x06, 0x00, 0xaa, 0xbb, 0x01, 0, 4, 0}, ".op 0x1234, bytes aa bb"},
      {"patched endwhile slot", {0x24, 0x02, 0x08, 0x00, 0x10, 0, 0, 0, 0x01, 0, 4, 0}, ".op 0x0224"},
      {"no end_of_text", {0x8e, 0x00, 0x04, 0x00}, ".no_end"},
      {"end_of_text with operands", {0x01, 0x00, 0x05, 0x00, 0x00}, ".no_end"},
      {"stack left with two entries",
       {0x4d, 0x02, 0x0f, 0x00, 0x01, 1, 0, 0, 0, 0x01, 2, 0, 0, 0, 0, 0x01, 0, 4, 0},
       ".op 0x024d"},
      {"jump outside the text", {0x1a, 0x02, 0x08, 0x00, 0xff, 0xff, 0, 0, 0x01, 0, 4, 0}, "goto 65535"},
  };
  for (const HostileCase& c : cases) {
    std::string text;
    EXPECT_EQ(Reassemble(c.image, &text), c.image) << c.what << "\n" << text;
    EXPECT_NE(text.find(c.shows), std::string::npos) << c.what << "\n" << text;
  }
}

TEST(AsmHostile, OneInstructionNeverReadsPastTheText) {
  // Each prefix of a valid instruction: either no instruction or the generic
  // form; the decoders see only the given bytes (ASan watches the copies).
  std::vector<uint8_t> full;
  std::string error;
  ASSERT_TRUE(Assemble("mes v[1] + 2, \"abc\"\n", "p.s4a", {}, &full, &error));
  for (size_t n = 0; n <= full.size(); ++n) {
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<long>(n));
    std::string line;
    size_t used = DisassembleInstruction(part.data(), part.size(), 0, nullptr, &line);
    EXPECT_TRUE(used == 0 || used <= n);
  }
  std::string line;
  EXPECT_EQ(DisassembleInstruction(full.data(), full.size(), full.size() + 3, nullptr, &line), 0u);
}

TEST(AsmHostile, PackedFilesAreDetectedAndBadOnesRefused) {
  // A member whose header promises more than its stream holds.
  std::vector<uint8_t> bad = {4, 0, 0, 0, 0x10, 0, 0, 0, 0xff, 1, 2, 3};
  std::vector<uint8_t> image;
  bool packed = false;
  std::string error;
  EXPECT_FALSE(ScriptImageFromFile(bad, false, &image, &packed, &error));
  EXPECT_FALSE(error.empty());
  // Forced raw, the same bytes are just an image.
  EXPECT_TRUE(ScriptImageFromFile(bad, true, &image, &packed, &error));
  EXPECT_EQ(image, bad);
  EXPECT_FALSE(packed);
  // An oversized unpacked length is refused before anything is allocated.
  std::vector<uint8_t> huge = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x00};
  EXPECT_FALSE(ScriptImageFromFile(huge, false, &image, &packed, &error));
}

}  // namespace
