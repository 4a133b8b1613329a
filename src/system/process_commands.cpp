// run_program (0x03b) and set_drag_tolerance (0x03c).
#include <string>

#include "platform/host.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "system/launch_plan.h"

namespace {

// The command line and the directory are expanded again before every
// attempt, so a Retry sees what the variables hold by then.
Flow CmdRunProgram(Engine& e) {
  StepHeader(e);
  const char* line = ReadStrOperand(e);
  const char* dir = ReadStrOperand(e);
  // Both operands are read before this test, so a fault in either one stops the command before
  // anything is expanded or started.
  if (Faulted(e)) return Flow::kStop;
  // Expanding straight into the monitor's buffers leaves the last attempted command line and
  // directory there, whether the start succeeded or not.
  char* cmd = e.system.monitor.create_process1;
  char* where = e.system.monitor.create_process2;
  for (;;) {
    ExpandString(e, cmd, kNameBuffer, line, kExpandFileName);
    ExpandString(e, where, kNameBuffer, dir, kExpandFileName);
    // A refused plan also makes RunLaunchPlan return false, so a refusal reaches the same
    // Retry/Cancel box as a failed start.
    if (RunLaunchPlan(e, PlanLaunch(e, cmd, where), "run_program")) return Flow::kNext;
    std::string text = Cp932ToUtf8(cmd) + " の起動に失敗しました dir:" + Cp932ToUtf8(where);
    if (ErrorBox(e, text.c_str(), kBoxRetryCancel | kBoxIconWarning) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
}

Flow CmdSetDragTolerance(Engine& e) {
  StepHeader(e);
  int32_t dx = EvalExpr(e);
  int32_t dy = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // Stored only once both values are known to be good, so a fault never changes half of the pair.
  e.system.drag_dx = dx;
  e.system.drag_dy = dy;
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"run_program", CmdRunProgram},
    {"set_drag_tolerance", CmdSetDragTolerance},
};

}  // namespace

std::span<const CommandBinding> ProcessCommandBindings() { return kBindings; }
