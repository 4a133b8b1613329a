// The executor: slices on the host clock, result codes, data opcodes,
// undefined opcodes, the end commands and continuous running.
#include <gtest/gtest.h>

#include "script/fault.h"
#include "script/operands.h"
#include "script_harness.h"

namespace {

// Loads short assembled scripts, steps the engine and checks how far the executor got, through the
// program counter, the instruction count, script variables and message boxes. Tests that need a
// particular result code put a stub handler in this opcode's slot after loading. Timing is exact
// because the host clock moves by a set cost per instruction, not by real time.
constexpr uint16_t kTestOp = 0x0e8;  // never assigned

// A bare .op is 4 bytes long, and the handler must move the program counter past it itself;
// otherwise the next step would meet the same instruction again.
Flow YieldHandler(Engine& e) {
  e.script.exec.pc += 4;
  return Flow::kYield;
}

// Raises a fault and still asks to go on, so a stop can only come from the fault and not from the
// returned code.
Flow FaultThenContinue(Engine& e) {
  ScriptFault(e, "test fault");
  e.script.exec.pc += 4;
  return Flow::kNext;
}

TEST(ExecDispatch, UndefinedOpcodeWarnsOnceAndContinues) {
  for (uint16_t op : {0x026, 0x04e, 0x090, 0x0a7, 0x0e8, 0x310, 0xfff}) {
    ScriptRun r;
    char src[128];
    // The two operands make the instruction longer than its header. The label after it runs
    // correctly only if the whole length is skipped.
    std::snprintf(src, sizeof src, ".op 0x%x, word 5, word 6\nlabel v[1] = v[1] + 1\n", op);
    ASSERT_TRUE(r.Load(src)) << r.error;
    r.Steps(1);
    ASSERT_EQ(r.BoxCount(), 1u) << std::hex << op;
    EXPECT_EQ(r.BoxText(0), "未定義命令です (TEST.SO4)");
    EXPECT_EQ(r.host.boxes[0].type, kBoxOk | kBoxIconWarning);
    EXPECT_EQ(r.Var(1), 1) << "the instruction after it runs once";
    EXPECT_TRUE(r.Stopped());
  }
}

TEST(ExecDispatch, DataOpcodeSteppedOverInTheSameSlice) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(".op 0x1234, word 1, word 2\n.op 0xffff\nlabel v[1] = 1\n")) << r.error;
  // The byte at offset 2 holds the instruction's length: a 4 byte header and two operands of 4
  // bytes each.
  ASSERT_EQ(r.text->bytes[2], 12);
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 1);
  EXPECT_EQ(r.e.script.exec.executed, 4u);  // both data instructions, label, end_of_text
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.BoxCount(), 0u);
}

TEST(ExecDispatch, YieldEndsTheSlice) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(".op 0xe8\nlabel v[1] = 1\n")) << r.error;
  r.e.script.commands.handler[kTestOp] = YieldHandler;
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 0);
  EXPECT_EQ(r.Pc(), 4u);
  EXPECT_FALSE(r.Stopped());
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 1);
  EXPECT_TRUE(r.Stopped());
}

TEST(ExecDispatch, SliceLastsEightMillisecondsOfInstructions) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("top:\ngoto @top\n")) << r.error;
  // At 1000 ns each, 8 ms is 8000 instructions. The counter is not reset between steps, hence
  // 16000 after the second.
  r.host.instruction_cost_ns = 1000;
  r.Steps(1);
  EXPECT_EQ(r.e.script.exec.executed, 8000u);
  r.Steps(1);
  EXPECT_EQ(r.e.script.exec.executed, 16000u);
  // At least one instruction however long it takes.
  r.host.instruction_cost_ns = 50'000'000;
  r.Steps(1);
  EXPECT_EQ(r.e.script.exec.executed, 16001u);
}

TEST(ExecDispatch, SliceAcrossTheClockWrap) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("top:\ngoto @top\n")) << r.error;
  r.host.instruction_cost_ns = 1000;
  // The 32-bit millisecond count wraps about halfway through the slice, so elapsed time has to
  // come out right across the wrap for the full 8000 instructions to run.
  r.host.clock_ns = (uint64_t{0xFFFFFFFF} - 20) * 1'000'000;  // the step starts 4 ms before the wrap
  r.Steps(1);
  EXPECT_EQ(r.e.script.exec.executed, 8000u);
}

TEST(ExecDispatch, ContinuousRunKeepsTheEngineStep) {
  const char* source = R"(
    %s
    while v[1] < 20000
      label v[1] = v[1] + 1
    endwhile
    continuous_off
    while v[2] < 20000
      label v[2] = v[2] + 1
    endwhile
  )";
  char src[512];
  std::snprintf(src, sizeof src, source, "continuous_on");
  ScriptRun r;
  ASSERT_TRUE(r.Load(src)) << r.error;
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 20000) << "the whole first loop in one engine step";
  EXPECT_EQ(r.e.script.exec.continuous_run, 0);
  EXPECT_GT(r.Var(2), 0);
  EXPECT_LT(r.Var(2), 20000) << "after continuous_off one slice per step";
  EXPECT_FALSE(r.Stopped());

  std::snprintf(src, sizeof src, source, "");
  ScriptRun plain;
  ASSERT_TRUE(plain.Load(src)) << plain.error;
  plain.Steps(1);
  EXPECT_LT(plain.Var(1), 20000);
  // 2666 full rounds use 7998 instructions; the last two are the while and label of the next
  // round, which makes v[1] 2667.
  EXPECT_EQ(plain.Var(1), 2667);  // 8000 instructions: while, label and endwhile per round
}

TEST(ExecDispatch, PendingEntriesCountDownPerCommand) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("label 1\nlabel 2\n.op 0x1000\n.op 0xe8\nlabel v[1] = 1\nlabel 4\n")) << r.error;
  r.e.script.commands.handler[kTestOp] = YieldHandler;
  r.e.script.exec.pending_entries = 3;
  r.Steps(1);
  // Two labels, the yield: three commands; the data opcode counts for nothing.
  EXPECT_EQ(r.e.script.exec.pending_entries, 0);
  EXPECT_EQ(r.Var(1), 0);
  // Pending entries keep the engine step running after a yield.
  ScriptRun p;
  ASSERT_TRUE(p.Load(".op 0xe8\n.op 0xe8\nlabel v[1] = 1\n")) << p.error;
  p.e.script.commands.handler[kTestOp] = YieldHandler;
  p.e.script.exec.pending_entries = 3;
  // Each yield uses up one of the three entries, leaving 2 and then 1, so the step goes on both
  // times and reaches the label.
  p.Steps(1);
  EXPECT_EQ(p.Var(1), 1);
}

TEST(ExecDispatch, EndStopsAtOnce) {
  for (const char* stop : {"end", "end_of_text"}) {
    ScriptRun r;
    ASSERT_TRUE(r.Load(std::string("label v[1] = 1\n") + stop + "\nlabel v[2] = 1\n")) << r.error;
    // Continuous running is switched on and three steps are asked for, so that neither can carry
    // the script past the stop.
    r.e.script.exec.continuous_run = 1;
    r.Steps(3);
    EXPECT_TRUE(r.Stopped()) << stop;
    EXPECT_EQ(r.Var(1), 1);
    EXPECT_EQ(r.Var(2), 0) << stop << ": nothing runs after it";
    // The first label's length is also the offset of the stop command, where the program counter
    // must remain.
    EXPECT_EQ(r.Pc(), r.text->bytes[2]) << stop << ": it does not step over its header";
    EXPECT_EQ(r.BoxCount(), 0u);
    r.Finish();
    EXPECT_EQ(r.e.runtime.shutdown_count, 1);
  }
}

TEST(ExecDispatch, FaultStopsWhateverTheHandlerReturns) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(".op 0xe8\nlabel v[1] = 1\n")) << r.error;
  r.e.script.commands.handler[kTestOp] = FaultThenContinue;
  // The second step shows that the script stays stopped and that no second box appears.
  r.Steps(2);
  EXPECT_TRUE(r.Stopped());
  EXPECT_EQ(r.Var(1), 0);
  EXPECT_EQ(r.BoxCount(), 1u);
}

TEST(ExecDispatch, CommandTableIsFilled) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("")) << r.error;
  const CommandTable& t = r.e.script.commands;
  // Opcodes without a command hold UndefinedCommand and not null, so each slot can be called.
  for (int op = 0; op < kCommandCount; ++op) EXPECT_NE(t.handler[op], nullptr) << op;
  EXPECT_EQ(t.handler[0x000], t.handler[0x001]);
  EXPECT_EQ(t.handler[0x222], t.handler[0x223]);
  EXPECT_EQ(t.handler[0x226], t.handler[0x227]);
  EXPECT_EQ(t.handler[0x228], t.handler[0x229]);
  EXPECT_EQ(t.handler[0x22a], t.handler[0x22b]);
  EXPECT_EQ(t.handler[0x22b], t.handler[0x22c]);
  EXPECT_EQ(t.handler[0x21f], t.handler[0x220]);
  for (int op : {0x026, 0x04e, 0x090, 0x0a7, 0x303, 0x31f, 0x501, 0xfff}) EXPECT_EQ(t.handler[op], UndefinedCommand);
}

}  // namespace
