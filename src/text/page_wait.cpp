#include "text/page_wait.h"

#include "graphics/window_table.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/operands.h"
#include "text/text_area.h"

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
  TextState& t = e.text;
  if (!t.page_full) return;
  t.page_full = 0;
  ClearTextArea(e, t.message_window);
  SubWin* r = Win(e, t.message_window);
  if (!r) return;
  if (e.text.vertical) {
    r->cursor_x = r->area_x;
    r->cursor_y = r->line_start;
  } else {
    r->cursor_x = r->line_start;
    r->cursor_y = r->area_y;
  }
}

void RegisterPageWait(Engine& e) { SetRunModeHandler(e, RunModeId::kPageWait, PageWaitMode); }

Flow CmdWaitPage(Engine& e) {
  StepHeader(e);
  int32_t n = EvalExpr(e);
  if (e.script.exec.fault) return Flow::kStop;
  e.text.message_window = n;
  e.text.page_full = 0;
  if (!PushMode(e, RunModeId::kPageWait)) return Flow::kStop;
  return Flow::kYield;
}
