/*
 * Draws script messages at the pace the text speed variable sets. StartMessage expands the text
 * into a shared buffer and works out the pacing; MessageStep then lays out the characters of one
 * step and tells why it stopped. FinishMesCommand turns the first result into run modes, and
 * MessageMode repeats the step on later ticks, with waits pushed on top of it. PutMessage uses the
 * same buffer but lays the text out in one call.
 */
#include "text/message.h"

#include <algorithm>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/expand.h"
#include "text/kanji_window.h"
#include "text/layout.h"
#include "text/wait_mark.h"

namespace {

int32_t Speed(const Engine& e) { return TextVar(e, kVarTextSpeed); }

// Speed 3 gives 5 characters a step and speed -2 gives 10; speed 10 gives one character after 3
// idle steps. The subtraction is 64-bit because a very low speed would overflow 32 bits.
void SetPacing(Engine& e) {
  MessageState& m = e.text.message;
  int32_t s = Speed(e);
  m.speed = s;
  if (s == 0) {
    m.chars_per_step = 10000;
    m.step_delay = 0;
  } else if (s <= 7) {
    // Below 1 the count only grows: 8 - s characters a step.
    m.chars_per_step = static_cast<int32_t>(std::min<int64_t>(int64_t{8} - s, 10000));
    m.step_delay = 0;
  } else {
    m.chars_per_step = 1;
    m.step_delay = s - 7;
  }
}

bool AtEnd(const Engine& e) {
  const MessageState& m = e.text.message;
  return m.cursor >= kMessageBufferSize || e.script.vars.message_buffer[m.cursor] == 0;
}

// kMessage: one message step a tick.
Flow MessageMode(Engine& e) {
  Flow tick = e.hooks.tick_for_wait ? e.hooks.tick_for_wait(e) : Flow::kNext;
  if (tick != Flow::kNext) return tick;
  switch (MessageStep(e, true)) {
    case kMessageDone:
      if (!PopMode(e)) return Flow::kStop;
      break;
    case kMessageKeyWait:
      if (!PushMode(e, RunModeId::kPageWait)) return Flow::kStop;
      StartWaitMark(e);
      break;
    case kMessageTimeWait:
      // wait_deadline holds a length until the current time is added, which makes it a moment.
      e.runtime.wait_deadline += e.host.events->TimeMs();
      if (!PushMode(e, RunModeId::kTimedWait)) return Flow::kStop;
      break;
    default:
      break;
  }
  return Flow::kNext;
}

}  // namespace

void StartMessage(Engine& e, int32_t win, const char* text) {
  MessageState& m = e.text.message;
  m.window = win;
  ExpandString(e, e.script.vars.message_buffer, kMessageBufferSize, text, kExpandMessage);
  m.cursor = 0;
  SetPacing(e);
  // A full counter lets the first step draw at once instead of idling first.
  m.counter = m.step_delay;
}

void RestoreTextOverrides(Engine& e) {
  for (int i = 0; i < kTextVarCount; ++i) {
    TextOverride& o = e.text.message.overrides[i];
    if (!o.in_use) continue;
    e.script.vars.table[static_cast<size_t>(kTextVarFirst + i)] = o.saved;
    o.in_use = false;
  }
}

MessageResult MessageStep(Engine& e, bool refresh) {
  MessageState& m = e.text.message;
  if (m.counter < m.step_delay) {
    ++m.counter;
    return kMessageMore;
  }
  m.counter = 0;
  for (int32_t i = 0; i < m.chars_per_step; ++i) {
    if (Speed(e) != m.speed) {
      SetPacing(e);
      // Restarts the count so that the new speed gets its full share in this step.
      i = 0;
    }
    LayoutResult r = LayoutStep(e, m.window, refresh);
    if (r == kLayoutKeyWait) {
      m.page_full = 0;
      return kMessageKeyWait;
    }
    if (r == kLayoutTimeWait) return kMessageTimeWait;
    // Tested after the waits but before the full page: text that ends just as the page fills
    // finishes with no page wait.
    if (AtEnd(e)) {
      RestoreTextOverrides(e);
      return kMessageDone;
    }
    if (r == kLayoutPageFull) {
      m.page_full = 1;
      return kMessageKeyWait;
    }
  }
  return kMessageMore;
}

void PutMessage(Engine& e, int32_t win, const char* text) {
  StartMessage(e, win, text);
  // Every step draws a character or reads a control, so the text ends.
  for (size_t guard = 0; guard <= kMessageBufferSize; ++guard) {
    LayoutResult r = LayoutStep(e, win, false);
    if (r == kLayoutKeyWait || r == kLayoutPageFull || AtEnd(e)) break;
  }
  RestoreTextOverrides(e);
}

Flow FinishMesCommand(Engine& e, MessageResult r) {
  switch (r) {
    case kMessageDone:
      return Flow::kNext;
    case kMessageMore:
      return PushMode(e, RunModeId::kMessage) ? Flow::kYield : Flow::kStop;
    case kMessageKeyWait:
      // The message mode goes under the wait, so the text resumes once the wait is popped.
      if (!PushModeKeep(e, RunModeId::kMessage) || !PushMode(e, RunModeId::kPageWait)) return Flow::kStop;
      StartWaitMark(e);
      return Flow::kYield;
    case kMessageTimeWait:
      e.runtime.wait_deadline += e.host.events->TimeMs();
      if (!PushModeKeep(e, RunModeId::kMessage) || !PushMode(e, RunModeId::kTimedWait)) return Flow::kStop;
      return Flow::kYield;
  }
  return Flow::kNext;
}

void RegisterMessageMode(Engine& e) { SetRunModeHandler(e, RunModeId::kMessage, MessageMode); }

void ResetMessageState(Engine& e) {
  TextState& t = e.text;
  t.font.double_size = false;
  t.message.page_full = 0;
  // The slots are dropped without writing the saved values back, unlike in RestoreTextOverrides.
  for (TextOverride& o : t.message.overrides) o.in_use = false;
  t.wait_mark.kind = -1;
  t.wait_mark.second = -1;
}
