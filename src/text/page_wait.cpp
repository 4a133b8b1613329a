#include "text/page_wait.h"

#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/operands.h"
#include "text/layout.h"
#include "text/text_area.h"
#include "text/wait_mark.h"

namespace {

// The page wait: auto-advance ends the wait by itself on the next step; the
// step then goes on like a selection's (the tick only).
Flow PageWaitMode(Engine& e) {
  if (e.runtime.auto_advance == 1) {
    if (!PopMode(e)) return Flow::kStop;
    EndPageWait(e);
  }
  return e.hooks.tick_for_wait ? e.hooks.tick_for_wait(e) : Flow::kNext;
}

}  // namespace

void EndPageWait(Engine& e) {
  StopWaitMark(e);
  MessageState& m = e.text.message;
  if (!m.page_full) return;
  m.page_full = 0;
  ClearTextArea(e, m.window);
  TextToLineStart(e, m.window);
}

void RegisterPageWait(Engine& e) { SetRunModeHandler(e, RunModeId::kPageWait, PageWaitMode); }

Flow CmdWaitPage(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  e.text.message.window = n;
  e.text.message.page_full = 0;
  if (!PushMode(e, RunModeId::kPageWait)) return Flow::kStop;
  StartWaitMark(e);
  return Flow::kYield;
}
