// debug_print and debug_print_value: lines for the log monitor.
#include <cstdio>
#include <string>

#include "debug/monitors.h"
#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

// The operand must be read before the fault test, and the test must come before the text is used.
// The expanded line goes through the shared work buffer, whose size bounds it.
Flow CmdDebugPrint(Engine& e) {
  StepHeader(e);
  const char* text = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, sizeof e.script.vars.work_buffer, text, kExpandFileName);
  DebugLogAppend(e, buf);
  return Flow::kNext;
}

Flow CmdDebugPrintValue(Engine& e) {
  StepHeader(e);
  const char* text = ReadStrOperand(e);
  const int32_t value = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, sizeof e.script.vars.work_buffer, text, kExpandFileName);
  char number[32];
  // The value is shown in decimal and as its 32-bit pattern: -1 gives "-1(0XFFFFFFFF)". The
  // longest result, for INT32_MIN, needs 24 bytes with its zero.
  std::snprintf(number, sizeof number, "%d(%#.8X)", value, static_cast<uint32_t>(value));
  std::string line = buf;
  line += number;
  DebugLogAppend(e, line.c_str());
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"debug_print", CmdDebugPrint},
    {"debug_print_value", CmdDebugPrintValue},
};

}  // namespace

std::span<const CommandBinding> DebugCommandBindings() { return kBindings; }
