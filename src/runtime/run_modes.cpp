#include "runtime/run_modes.h"

#include "graphics/anime.h"
#include "graphics/blit.h"
#include "graphics/effects.h"
#include "graphics/palette.h"
#include "graphics/status_panel.h"
#include "media/media_engine.h"
#include "media/video_playback.h"
#include "platform/host.h"
#include "platform/ms_clock.h"
#include "platform/vk.h"
#include "runtime/engine.h"
#include "script/events.h"
#include "script/executor.h"
#include "storage/copy_meter.h"
#include "text/text_window.h"

namespace {

// The steps of EngineTick, in order.
bool (*const kTickSteps[])(Engine&) = {
    TimerEventTick,   // the timer event every (period + 2)-th tick
    MediaTick,        // volume fades, the mixer's tick, ends of plays
    VideoTick,        // the video's picture due by its clock, its end and repeats
    PanelTick,        // the status panel while it runs
    AnimeTick,        // the animation slots admitted by this tick's phase
    PaletteFadeStep,  // the palette level one step toward its target
};

Flow TimedWait(Engine& e) {
  if (Flow f = TickForWait(e); f != Flow::kNext) return f;
  if (ClockReached(e.host.events->TimeMs(), e.runtime.wait_deadline) && !PopMode(e)) return Flow::kStop;
  return Flow::kNext;
}

// wait_until stores its end (T + 1000 ms) in WaitDeadline; once it has
// passed, the script goes on in the same step.
Flow AbsoluteWait(Engine& e) {
  if (Flow f = TickForWait(e); f != Flow::kNext) return f;
  if (ClockPassed(e.host.events->TimeMs(), e.runtime.wait_deadline)) {
    if (!PopMode(e)) return Flow::kStop;
    if (RunMode(e) == RunModeId::kExecute) return RunModeExecute(e);
  }
  return Flow::kNext;
}

Flow ReleaseWait(Engine& e) {
  RuntimeState& r = e.runtime;
  if (r.release_flag & 1) {
    return PopMode(e) ? Flow::kNext : Flow::kStop;
  }
  const int keys[] = {
      kVkReturn, kVkSpace, kVkEscape, kVkControl, kVkNumpad0, r.window.primary_button, r.window.secondary_button,
      kVkMButton};
  for (int k : keys)
    if (e.host.events->KeyIsDown(k)) return Flow::kNext;
  r.release_flag |= 1;
  return Flow::kNext;
}

}  // namespace

bool EngineTick(Engine& e) {
  for (auto step : kTickSteps)
    if (!step(e) || e.runtime.stopping) return false;
  return true;
}

Flow TickForWait(Engine& e) {
  int32_t top = e.runtime.modes.top;
  if (!EngineTick(e)) return Flow::kStop;
  return e.runtime.modes.top != top ? Flow::kYield : Flow::kNext;
}

Flow RunModeEffect(Engine& e) {
  if (EffectStep(e) == Flow::kStop) return Flow::kStop;
  return RunMode(e) == RunModeId::kExecute ? RunSlice(e) : Flow::kNext;
}

Flow RunModeExecute(Engine& e) {
  if (!EngineTick(e)) return Flow::kStop;
  return RunSlice(e);
}

void RegisterRunModes(Engine& e) {
  SetRunModeHandler(e, RunModeId::kExecute, RunModeExecute);
  // kHalt has no handler: a modal box halts everything.
  RegisterTransitionModes(e);  // kSteppedCls, kSteppedCopy
  SetRunModeHandler(e, RunModeId::kTimedWait, TimedWait);
  SetRunModeHandler(e, RunModeId::kAbsoluteWait, AbsoluteWait);
  SetRunModeHandler(e, RunModeId::kCdWait, RunModeCdWait);
  SetRunModeHandler(e, RunModeId::kVideo, RunModeVideoWait);
  SetRunModeHandler(e, RunModeId::kBoxRelease, ReleaseWait);
  SetRunModeHandler(e, RunModeId::kReleaseWait, ReleaseWait);
  RegisterTextModes(e);  // kMessage, kPageWait, kSelection
  SetRunModeHandler(e, RunModeId::kEffect, RunModeEffect);
  RegisterCopyMeterMode(e);  // kMeterCopy
}
