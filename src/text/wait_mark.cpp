/*
 * Plays the wait mark's animation during a wait and afterwards fills, copies or switches to a
 * second animation, as the mark's kind says. Both calls do nothing for kind -1, and unset
 * animation calls are skipped.
 */
#include "text/wait_mark.h"

#include "graphics/blit.h"
#include "runtime/engine.h"

void StartWaitMark(Engine& e) {
  const WaitMarkState& m = e.text.wait_mark;
  const WaitMarkAnimation& a = e.text.animation;
  if (m.kind == -1) return;
  // After a switch the second animation is still playing from the last wait.
  if (m.second != -1 && a.stop) a.stop(e, m.second);
  if (a.restart) a.restart(e, m.anime);
}

void StopWaitMark(Engine& e) {
  const WaitMarkState& m = e.text.wait_mark;
  const WaitMarkAnimation& a = e.text.animation;
  if (m.kind == -1) return;
  if (a.stop) a.stop(e, m.anime);
  switch (m.kind) {
    case 1:
      Cls(e, 0, m.colour, ColourForm::kIndex, {m.dst, {m.dx, m.dy, m.w, m.h}}, Refresh::kYes);
      break;
    case 2:
      CopyRect(e, 0, -1, ColourForm::kIndex, {m.src, {m.sx, m.sy, m.w, m.h}}, {m.dst, m.dx, m.dy}, Refresh::kYes);
      break;
    case 3:
      if (m.second != -1 && a.restart) a.restart(e, m.second);
      break;
    default:
      break;
  }
}
