// The general commands: waits, switches, the clock, the transition pattern.
// The window, box and pointer commands are in general_window.cpp and
// general_system.cpp.
#include "script/general_commands.h"

#include <ctime>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/general_time.h"
#include "script/general_util.h"
#include "script/hot_areas.h"
#include "script/input.h"

using general::ClockReached;
using general::Faulted;
using general::Store;

namespace {

constexpr int32_t kModeTimedWait = 4;
constexpr int32_t kModeAbsoluteWait = 8;
constexpr int32_t kModeReleaseWait = 12;

// wait_until ends this long after its target: the timing games were made for.
constexpr uint32_t kAbsoluteWaitSlack = 1000;
// A busy wait further ahead than this would freeze the player: it becomes a
// timed wait instead.
constexpr int32_t kBusyWaitLimitMs = 60000;
// Reads of a clock that does not move before the busy wait gives up spinning.
constexpr uint32_t kStalledClockReads = 1u << 20;

// Pushes the timed wait until `deadline` and yields.
int TimedWaitUntil(Engine& e, uint32_t deadline) {
  e.runtime.wait_deadline = deadline;
  return PushMode(e, kModeTimedWait) ? 1 : -1;
}

int Wait(Engine& e) {
  StepHeader(e);
  int32_t t = EvalExpr(e);
  if (Faulted(e)) return -1;
  if (t == 0) return 0;
  return TimedWaitUntil(e, e.host->TimeMs() + static_cast<uint32_t>(t));
}

int AutoAdvanceOn(Engine& e) {
  StepHeader(e);
  e.runtime.auto_advance = 1;
  return 1;
}

int AutoAdvanceOff(Engine& e) {
  StepHeader(e);
  e.runtime.auto_advance = 0;
  return 1;
}

int GetTimeMs(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  if (Faulted(e)) return -1;
  return Store(e, v, static_cast<int32_t>(e.host->TimeMs()));
}

int WaitUntil(Engine& e) {
  StepHeader(e);
  int32_t t = EvalExpr(e);
  if (Faulted(e)) return -1;
  uint32_t end = static_cast<uint32_t>(t) + kAbsoluteWaitSlack;
  if (ClockReached(e.host->TimeMs(), end)) return 0;
  e.runtime.wait_deadline = end;
  return PushMode(e, kModeAbsoluteWait) ? 1 : -1;
}

// Spins on the instruction clock, which moves the headless clock on as it
// is read, so the wait ends there too.
int BusyWaitUntil(Engine& e) {
  StepHeader(e);
  int32_t t = EvalExpr(e);
  if (Faulted(e)) return -1;
  uint32_t target = static_cast<uint32_t>(t);
  uint32_t now = e.host->InstructionClock();
  if (ClockReached(now, target)) return 0;
  if (static_cast<int32_t>(target - now) > kBusyWaitLimitMs) return TimedWaitUntil(e, target);
  uint32_t still = 0;
  for (;;) {
    uint32_t next = e.host->InstructionClock();
    if (ClockReached(next, target)) return 0;
    if (next != now) {
      now = next;
      still = 0;
    } else if (++still >= kStalledClockReads) {
      return TimedWaitUntil(e, target);
    }
  }
}

int GetTime(Engine& e) {
  StepHeader(e);
  int32_t v[8];
  for (int32_t& r : v) r = EvalVarRef(e);
  if (Faulted(e)) return -1;
  time_t sec;
  int32_t ms;
  NowInstant(&sec, &ms);
  int32_t f[8];
  if (!LocalTimeFields(sec, ms, f)) return 0;
  for (int i = 0; i < 8; ++i)
    if (Store(e, v[i], f[i]) < 0) return -1;
  return 0;
}

// A release loop would hold the UI thread while a button is
// down; run mode 12 waits for the same release without freezing the player.
int WaitRelease(Engine& e) {
  StepHeader(e);
  int32_t flags = 3;
  if (HasMoreOperands(e)) flags = EvalExpr(e);
  if (Faulted(e)) return -1;
  if (flags & 2) FlushInput(e);
  if (flags & 1) {
    e.runtime.release_flag = 0;
    if (!PushMode(e, kModeReleaseWait)) return -1;
  }
  return 1;
}

int ClickOnPressOn(Engine& e) {
  StepHeader(e);
  e.runtime.click_on_press = 1;
  return 0;
}

int ClickOnPressOff(Engine& e) {
  StepHeader(e);
  e.runtime.click_on_press = 0;
  return 0;
}

int AnimeOn(Engine& e) {
  StepHeader(e);
  e.script.general.anime_enabled = 1;
  return 0;
}

int AnimeOff(Engine& e) {
  StepHeader(e);
  e.script.general.anime_enabled = 0;
  return 0;
}

// Pattern set 0: eight masks of two words each, in order.
int SetTransitionPattern(Engine& e) {
  StepHeader(e);
  uint32_t w[16];
  for (uint32_t& x : w) x = static_cast<uint32_t>(EvalExpr(e));
  if (Faulted(e)) return -1;
  for (int i = 0; i < 16; ++i) e.graphics.blit.patterns[0][i / 2][i % 2] = w[i];
  return 0;
}

}  // namespace

int LocalTimeFields(time_t sec, int32_t ms, int32_t out[8]) {
  struct tm tm;
  if (!localtime_r(&sec, &tm)) return 0;
  out[0] = tm.tm_year + 1900;
  out[1] = tm.tm_mon + 1;
  out[2] = tm.tm_wday;
  out[3] = tm.tm_mday;
  out[4] = tm.tm_hour;
  out[5] = tm.tm_min;
  out[6] = tm.tm_sec;
  out[7] = ms;
  return 1;
}

void NowInstant(time_t* sec, int32_t* ms) {
  struct timespec ts;
  if (timespec_get(&ts, TIME_UTC) != TIME_UTC) {
    *sec = time(nullptr);
    *ms = 0;
    return;
  }
  *sec = ts.tv_sec;
  *ms = static_cast<int32_t>(ts.tv_nsec / 1000000);
}

void RegisterGeneralCommands(CommandTable& t) {
  t.handler[0x008] = Wait;                  // wait
  t.handler[0x012] = AutoAdvanceOn;         // auto_advance_on
  t.handler[0x013] = AutoAdvanceOff;        // auto_advance_off
  t.handler[0x032] = GetTime;               // get_time
  t.handler[0x053] = GetTimeMs;             // get_time_ms
  t.handler[0x054] = WaitUntil;             // wait_until
  t.handler[0x055] = BusyWaitUntil;         // busy_wait_until
  t.handler[0x06e] = SetTransitionPattern;  // set_transition_pattern
  t.handler[0x0b4] = AnimeOn;               // anime_on
  t.handler[0x0b5] = AnimeOff;              // anime_off
  t.handler[0x0c5] = ClickOnPressOn;        // click_on_press_on
  t.handler[0x0c6] = ClickOnPressOff;       // click_on_press_off
  t.handler[0x0d6] = WaitRelease;           // wait_release
  RegisterGeneralWindowCommands(t);
  RegisterGeneralSystemCommands(t);
  RegisterHotAreaCommands(t);
}
