// end, end_of_text, continuous_off, continuous_on.
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/events.h"
#include "script/operands.h"

namespace {

// end (0x000) and end_of_text (0x001): the program ends; nothing runs after.
Flow CmdEnd(Engine& e) {
  ClearEventRequests(e);
  FatalStop(e);
  return Flow::kStop;
}

// continuous_off (0x08e)
Flow CmdContinuousOff(Engine& e) {
  e.script.exec.continuous_run = 0;
  StepHeader(e);
  return Flow::kNext;
}

// continuous_on (0x08f)
Flow CmdContinuousOn(Engine& e) {
  e.script.exec.continuous_run = 1;
  StepHeader(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"end", CmdEnd},
    {"end_of_text", CmdEnd},
    {"continuous_off", CmdContinuousOff},
    {"continuous_on", CmdContinuousOn},
};

}  // namespace

std::span<const CommandBinding> ExecCommandBindings() { return kBindings; }
