// The general commands: waits, switches, the clock, the transition pattern.
// The window, box and pointer commands are in general_window.cpp and
// general_system.cpp.

#include "script/general_commands.h"

#include "platform/host.h"
#include "platform/ms_clock.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/general_util.h"
#include "script/input.h"

using general::Store;

namespace {

// wait_until ends this long after its target: the timing games were made for.
constexpr uint32_t kAbsoluteWaitSlack = 1000;
// A busy wait further ahead than this would freeze the player: it becomes a
// timed wait instead.
constexpr int32_t kBusyWaitLimitMs = 60000;
// Reads of a clock that does not move before the busy wait gives up spinning.
constexpr uint32_t kStalledClockReads = 1u << 20;

// Pushes the timed wait until `deadline` and yields.
Flow TimedWaitUntil(Engine& e, uint32_t deadline) {
  e.runtime.wait_deadline = deadline;
  return PushMode(e, RunModeId::kTimedWait) ? Flow::kYield : Flow::kStop;
}

Flow CmdWait(Engine& e) {
  StepHeader(e);
  int32_t t = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (t == 0) return Flow::kNext;
  return TimedWaitUntil(e, e.host.events->TimeMs() + static_cast<uint32_t>(t));
}

Flow CmdAutoAdvanceOn(Engine& e) {
  StepHeader(e);
  e.runtime.auto_advance = 1;
  return Flow::kYield;
}

Flow CmdAutoAdvanceOff(Engine& e) {
  StepHeader(e);
  e.runtime.auto_advance = 0;
  return Flow::kYield;
}

Flow CmdGetTimeMs(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, static_cast<int32_t>(e.host.events->TimeMs()));
}

Flow CmdWaitUntil(Engine& e) {
  StepHeader(e);
  int32_t t = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  uint32_t end = static_cast<uint32_t>(t) + kAbsoluteWaitSlack;
  if (ClockReached(e.host.events->TimeMs(), end)) return Flow::kNext;
  e.runtime.wait_deadline = end;
  return PushMode(e, RunModeId::kAbsoluteWait) ? Flow::kYield : Flow::kStop;
}

// Spins on the instruction clock, which moves the headless clock on as it
// is read, so the wait ends there too.
Flow CmdBusyWaitUntil(Engine& e) {
  StepHeader(e);
  int32_t t = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  uint32_t target = static_cast<uint32_t>(t);
  uint32_t now = e.host.events->InstructionClock();
  if (ClockReached(now, target)) return Flow::kNext;
  if (ClockPassed(target, now + kBusyWaitLimitMs)) return TimedWaitUntil(e, target);
  uint32_t still = 0;
  for (;;) {
    uint32_t next = e.host.events->InstructionClock();
    if (ClockReached(next, target)) return Flow::kNext;
    if (next != now) {
      now = next;
      still = 0;
    } else if (++still >= kStalledClockReads) {
      return TimedWaitUntil(e, target);
    }
  }
}

Flow CmdGetTime(Engine& e) {
  StepHeader(e);
  int32_t v[8];
  for (int32_t& r : v) r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  CivilTime t;
  if (!e.host.wall->ToLocal(e.host.wall->Now(), &t)) return Flow::kNext;
  const int32_t f[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.millisecond};
  for (int i = 0; i < 8; ++i)
    if (Store(e, v[i], f[i]) == Flow::kStop) return Flow::kStop;
  return Flow::kNext;
}

// A release loop would hold the UI thread while a button is
// down; kReleaseWait waits for the same release without freezing the player.
Flow CmdWaitRelease(Engine& e) {
  StepHeader(e);
  int32_t flags = 3;
  if (HasMoreOperands(e)) flags = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (flags & 2) FlushInput(e);
  if (flags & 1) {
    if (!PushReleaseWait(e, RunModeId::kReleaseWait)) return Flow::kStop;
  }
  return Flow::kYield;
}

Flow CmdClickOnPressOn(Engine& e) {
  StepHeader(e);
  e.runtime.click_on_press = 1;
  return Flow::kNext;
}

Flow CmdClickOnPressOff(Engine& e) {
  StepHeader(e);
  e.runtime.click_on_press = 0;
  return Flow::kNext;
}

Flow CmdAnimeOn(Engine& e) {
  StepHeader(e);
  e.script.general.anime_enabled = 1;
  return Flow::kNext;
}

Flow CmdAnimeOff(Engine& e) {
  StepHeader(e);
  e.script.general.anime_enabled = 0;
  return Flow::kNext;
}

// Pattern set 0: eight masks of two words each, in order.
Flow CmdSetTransitionPattern(Engine& e) {
  StepHeader(e);
  uint32_t w[16];
  for (uint32_t& x : w) x = static_cast<uint32_t>(EvalExpr(e));
  if (Faulted(e)) return Flow::kStop;
  for (int i = 0; i < 16; ++i) e.graphics.blit.patterns[0][i / 2][i % 2] = w[i];
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"wait", CmdWait},
    {"auto_advance_on", CmdAutoAdvanceOn},
    {"auto_advance_off", CmdAutoAdvanceOff},
    {"get_time", CmdGetTime},
    {"get_time_ms", CmdGetTimeMs},
    {"wait_until", CmdWaitUntil},
    {"busy_wait_until", CmdBusyWaitUntil},
    {"set_transition_pattern", CmdSetTransitionPattern},
    {"anime_on", CmdAnimeOn},
    {"anime_off", CmdAnimeOff},
    {"click_on_press_on", CmdClickOnPressOn},
    {"click_on_press_off", CmdClickOnPressOff},
    {"wait_release", CmdWaitRelease},
};

}  // namespace

void ResetGeneral(Engine& e) { e.script.general.anime_enabled = 0; }

std::span<const CommandBinding> GeneralCommandBindings() { return kBindings; }
