// Which opcodes the variable commands occupy, and which share a handler.
#include <gtest/gtest.h>

#include "script/command_table.h"
#include "test_engine.h"

// Fills the command table and compares handler pointers: opcodes in the listed ranges must not
// point to UndefinedCommand, the probes outside them must, and chosen pairs must share a handler
// or differ.
TEST(VarRegistry, EveryOpcodeOfTheGroupHasItsHandler) {
  TestEngine t;
  InitCommandTable(t.e);
  const CommandHandler* h = t.e.script.commands.handler;
  const struct {
    int first, last;
  } defined[] = {{0x0af, 0x0af}, {0x200, 0x215}, {0x230, 0x23f}, {0x24b, 0x24d},
                 {0x250, 0x252}, {0x400, 0x41b}, {0x420, 0x433}, {0x440, 0x496}};
  for (const auto& r : defined)
    for (int op = r.first; op <= r.last; ++op) EXPECT_NE(h[op], &UndefinedCommand) << std::hex << op;
  for (int op : {0x253, 0x41c, 0x41f, 0x434, 0x43f, 0x497, 0x4ff})
    EXPECT_EQ(h[op], &UndefinedCommand) << std::hex << op;

  EXPECT_EQ(h[0x20e], h[0x20f]);
  // Stepping by two ties the odd opcodes to the handler of 0x401 and skips the even ones.
  for (int op = 0x403; op <= 0x41b; op += 2) EXPECT_EQ(h[op], h[0x401]) << std::hex << op;
  EXPECT_NE(h[0x400], h[0x402]);
  EXPECT_NE(h[0x421], h[0x423]);
}
