#include "script/executor.h"

#include "platform/host.h"
#include "platform/ms_clock.h"
#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

constexpr uint32_t kSliceMs = 8;
constexpr uint16_t kFirstDataOpcode = 0x1000;
constexpr uint32_t kInstructionsPerClockRead = 16;

}  // namespace

void ResetExecution(Engine& e) {
  e.script.exec.continuous_run = 0;
  e.script.exec.pending_entries = 0;
}

Flow RunSlice(Engine& e) {
  ExecState& x = e.script.exec;
  EventService& clock = *e.host.events;
  const CommandTable& table = e.script.commands;
  x.slice_deadline = clock.TimeMs() + kSliceMs;
  const EventService::CountedClock counted = clock.Counted();
  uint32_t unread = 0;
  for (;;) {
    const uint32_t pc = x.pc;
    x.fault = false;
    if (!x.base || pc > x.size || x.size - pc < 4) {
      ScriptFault(e, kFaultJump);
      return Flow::kStop;
    }
    const auto header = LeBytes<4>(TextBytes(x), pc);
    const uint16_t opcode = Le16(header.first<2>());
    const uint16_t size = Le16(header.last<2>());
    // A size below 4 would never advance; one past the text would be read
    // from outside it.
    if (size < 4 || size > x.size - pc) {
      x.instr = pc;
      x.opcode = opcode;
      x.isize = size;
      x.in_instruction = true;
      ScriptFault(e, kFaultInstrSize);
      x.in_instruction = false;
      return Flow::kStop;
    }
    x.instr = pc;
    x.opcode = opcode;
    x.isize = size;
    x.end = pc + size;
    ++x.executed;
    if (opcode >= kFirstDataOpcode) {
      x.pc = pc + size;
    } else {
      CommandHandler handler = table.handler[opcode];
      x.in_instruction = true;
      Flow result = handler ? handler(e) : UndefinedCommand(e);
      x.in_instruction = false;
      if (x.pending_entries > 0) --x.pending_entries;
      if (result == Flow::kStop || x.fault) return Flow::kStop;
      if (result == Flow::kYield) return Flow::kNext;
    }
    // A slice that spans the wrap of the 32-bit clock still ends after 8 ms.
    if (counted.ns) {
      *counted.ns += *counted.cost_ns;
      if (ClockReached(static_cast<uint32_t>(*counted.ns / 1000000u), x.slice_deadline)) return Flow::kNext;
    } else if (++unread == kInstructionsPerClockRead) {
      // A real clock is read every few instructions: the slice ends at most
      // microseconds late.
      unread = 0;
      if (ClockReached(clock.InstructionClock(), x.slice_deadline)) return Flow::kNext;
    }
  }
}
