/*
 * Runs the message loop on a virtual clock, which InstructionClock moves by a fixed cost per call
 * and an idle loop moves straight to the next due timer. Input, posted events and timer ticks
 * share one queue, from which DispatchOne hands them to the client one at a time. Message boxes
 * and dialogs return at once: each takes the front entry of answers_ or a default, and leaves a
 * record. Present keeps the last accepted picture as packed 24-bit rows.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/logger.h"
#include "platform/text_codec.h"
#include "platform/vk.h"

HeadlessHost::HeadlessHost() { wall.Start(this, kHeadlessDate); }

// The cast wraps after 2^32 ms, about 49.7 days of virtual time; clock_ns itself keeps counting.
uint32_t HeadlessHost::TimeMs() { return static_cast<uint32_t>(clock_ns / 1000000u); }

// Read after every instruction: no second virtual call.
uint32_t HeadlessHost::InstructionClock() {
  // The cost is added before the read, so the result includes the instruction just run. At the
  // default 1000 ns, 1000 calls move it by one millisecond.
  clock_ns += instruction_cost_ns;
  return static_cast<uint32_t>(clock_ns / 1000000u);
}

bool HeadlessHost::SetTimer(int id, uint32_t period_ms) {
  // A period of 0 becomes 1 ms here, because the queue's own minimum would be one nanosecond.
  // Widening to 64 bits comes before the scaling, which would overflow 32 bits from 4295 ms on.
  return SetQueueTimer(queue_, id, uint64_t{period_ms ? period_ms : 1} * 1000000u, clock_ns);
}

void HeadlessHost::KillTimer(int id) { KillQueueTimer(queue_, id); }

void HeadlessHost::InjectEvent(const HostEvent& event) {
  // Without state_on_delivery, KeyIsDown already reports a key as down while its event still waits
  // in the queue.
  if (!state_on_delivery) ApplyInputState(event);
  PushEvent(queue_, event);
}

void HeadlessHost::ApplyInputState(const HostEvent& event) {
  switch (event.kind) {
    case HostEventKind::kKeyDown:
    case HostEventKind::kKeyUp:
      if (event.code >= 0 && event.code < 256) keys_[event.code] = event.kind == HostEventKind::kKeyDown;
      break;
    case HostEventKind::kMouseDown:
    case HostEventKind::kMouseUp: {
      // Indexed by MouseButton, where right is 1 and middle is 2. Buttons share keys_ with the
      // keyboard, so KeyIsDown answers for both.
      static const int kButtonKeys[] = {kVkLButton, kVkRButton, kVkMButton};
      if (event.code >= 0 && event.code < 3) keys_[kButtonKeys[event.code]] = event.kind == HostEventKind::kMouseDown;
      pointer_x_ = event.x;
      pointer_y_ = event.y;
      break;
    }
    case HostEventKind::kMouseMove:
      pointer_x_ = event.x;
      pointer_y_ = event.y;
      break;
    default:
      break;
  }
}

// With no fields, a dialog that takes this answer leaves its controls as they were.
void HeadlessHost::QueueAnswer(int box_result) { answers_.push_back(HeadlessAnswer{box_result, {}}); }

void HeadlessHost::QueueAnswer(const HeadlessAnswer& answer) { answers_.push_back(answer); }

bool HeadlessHost::DispatchOne(HostClient& client) {
  // A pending destroy goes ahead of everything queued. Both flags change before the client is
  // called, so its handler already sees no window and a nested loop does not deliver the destroy
  // again.
  if (destroy_pending_) {
    destroy_pending_ = false;
    window_ = false;
    HostEvent ev;
    ev.kind = HostEventKind::kDestroy;
    client.HandleEvent(ev);
    return true;
  }
  HostEvent ev;
  if (!PopEvent(queue_, &ev)) return false;
  if (state_on_delivery) ApplyInputState(ev);
  client.HandleEvent(ev);
  return true;
}

void HeadlessHost::Drain(HostClient& client) {
  // Events the client posts while handling one are dispatched in the same call. A quit request
  // stops the loop and leaves the rest queued; timers are not looked at.
  while (!queue_.quit && DispatchOne(client)) {
  }
}

int HeadlessHost::RunMessageLoop(HostClient& client) {
  while (!queue_.quit) {
    if (DispatchOne(client)) continue;
    // Idle: jump the clock to the next timer that is due.
    uint64_t due;
    // No event, no pending destroy and no timer is left, so nothing could wake the loop again.
    if (!NextTimerDue(queue_, &due)) {
      starved = true;
      break;
    }
    // Executed instructions may have carried the clock past the due time, and it must not run
    // back: with due at 16 ms and the clock at 18 ms, it stays at 18.
    clock_ns = std::max(clock_ns, due);
    // The device has played until now: the mixer renders that before the
    // tick, on this thread.
    audio.Pull();
    // The callback gets the count before the increment, so the first step is number 0.
    if (before_tick) before_tick(*this, ticks_dispatched);
    ++ticks_dispatched;
    // Input injected for this step goes ahead of its tick.
    int id = 0;
    // The table is asked again because before_tick may have killed or reset the timer; if none is
    // due any more, no tick is queued.
    if (TakeDueTimer(queue_, clock_ns, &id)) PushEvent(queue_, TimerTick(id));
  }
  return queue_.quit_code;
}

void HeadlessHost::PostQuit(int code) { PostQuitCode(queue_, code); }

void HeadlessHost::PostEvent(const HostEvent& event) { PushEvent(queue_, event); }

bool HeadlessHost::TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) {
  HostEvent ev;
  if (!TakeQueuedEvent(queue_, first, last, remove, &ev)) return false;
  // A peek leaves the event queued, so the state waits until the event is really removed.
  if (remove && state_on_delivery) ApplyInputState(ev);
  if (out) *out = ev;
  return true;
}

bool HeadlessHost::KeyIsDown(int vk) { return vk >= 0 && vk < 256 && keys_[vk]; }

void HeadlessHost::PointerPos(int* x, int* y) {
  *x = pointer_x_;
  *y = pointer_y_;
}

bool HeadlessHost::SetPointerPos(int x, int y) {
  // Valid positions run from 0 to size minus 1. A refused move changes nothing and is not counted;
  // an accepted one queues no kMouseMove.
  if (!window_ || x < 0 || y < 0 || x >= client_w_ || y >= client_h_) return false;
  pointer_x_ = x;
  pointer_y_ = y;
  ++pointer_moves;
  return true;
}

bool HeadlessHost::CreateMainWindow(const std::string& cap, int client_w, int client_h) {
  caption = cap;
  window_ = true;
  client_w_ = client_w;
  client_h_ = client_h;
  return true;
}

void HeadlessHost::ShowMainWindow() {}

bool HeadlessHost::HasMainWindow() { return window_; }

void HeadlessHost::RequestDestroyMainWindow() {
  // The window still exists until DispatchOne delivers kDestroy, so repeated requests before then
  // produce a single event.
  if (window_) destroy_pending_ = true;
}

void HeadlessHost::SetClientSize(int w, int h) {
  client_w_ = w;
  client_h_ = h;
}

void HeadlessHost::GetClientSize(int* w, int* h) {
  *w = client_w_;
  *h = client_h_;
}

void HeadlessHost::Present(const SurfaceView& view) {
  // A refused picture leaves the previous frame in place.
  if (!view.bits || view.width <= 0 || view.height <= 0) return;
  // A row shorter than its pixels would be read past its end.
  if (int64_t{view.stride} < int64_t{view.width} * (view.depth == 8 ? 1 : 3)) return;
  frame_w = view.width;
  frame_h = view.height;
  // Rows are stored without padding, whatever the source stride: 640 by 480 takes 921600 bytes.
  frame.resize(static_cast<size_t>(frame_w) * frame_h * 3);
  for (int y = 0; y < frame_h; ++y) {
    const uint8_t* row = view.bits + static_cast<size_t>(y) * view.stride;
    uint8_t* dst = &frame[static_cast<size_t>(y) * frame_w * 3];
    if (view.depth != 8) {
      // The composed canvas arrives every step: whole rows at once.
      std::memcpy(dst, row, static_cast<size_t>(frame_w) * 3);
      continue;
    }
    for (int x = 0; x < frame_w; ++x) {
      // Without a palette the index becomes a grey, 0x80 giving 0x808080. The low byte is stored
      // first, so colour 0x112233 becomes the bytes 33 22 11.
      uint32_t c = view.colours ? view.colours[row[x]] : row[x] * 0x010101u;
      dst[3 * x] = static_cast<uint8_t>(c);
      dst[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      dst[3 * x + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
}

int HeadlessHost::MessageBox(const std::string& text, const std::string& cap, int type) {
  int answer = DefaultBoxAnswer(type);
  bool scripted = false;
  if (!answers_.empty()) {
    int want = answers_.front().button;
    // The answer is used up even when the box lacks that button, so a mismatch does not carry over
    // to the next box.
    answers_.pop_front();
    if (BoxHasButton(type, want)) {
      answer = want;
      scripted = true;
    } else if (log) {
      LogWrite(*log, LogLevel::kWarn, "box: queued answer %s is not a button of %s; using %s", BoxResultName(want),
               BoxButtonsName(type), BoxResultName(answer));
    }
  }
  BoxRecord rec{Cp932ToUtf8(cap), Cp932ToUtf8(text), type, answer};
  if (log)
    LogWrite(*log, LogLevel::kInfo, "box: caption \"%s\" text \"%s\" buttons %s answer %s%s", rec.caption.c_str(),
             rec.text.c_str(), BoxButtonsName(type), BoxResultName(answer), scripted ? "" : " (default)");
  boxes.push_back(std::move(rec));
  return answer;
}

namespace {

DialogControl* NthControl(DialogSpec& spec, DialogControlKind kind, int nth, size_t* index) {
  // nth counts from 1 among controls of this kind. The kind is tested first, so other controls do
  // not lower the count: for nth 2 the first match leaves 1 and the second reaches 0.
  for (size_t i = 0; i < spec.controls.size(); ++i)
    if (spec.controls[i].kind == kind && --nth == 0) {
      *index = i;
      return &spec.controls[i];
    }
  return nullptr;
}

const char* KindName(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::kEdit:
      return "text";
    case DialogControlKind::kCombo:
      return "item";
    case DialogControlKind::kSlider:
      return "slider";
    case DialogControlKind::kCheck:
      return "check";
    default:
      return "label";
  }
}

// One field of an answer put into its control as the player would: an edit
// keeps what fits, a list takes an item it has, a slider stays in range.
bool ApplyField(DialogSpec& spec, const AnswerField& f, Logger* log, size_t* index) {
  DialogControl* c = NthControl(spec, f.kind, f.nth, index);
  if (!c) {
    if (log)
      LogWrite(*log, LogLevel::kWarn, "dialog %d: no %s%d; answer field ignored", spec.resource, KindName(f.kind),
               f.nth);
    return false;
  }
  switch (f.kind) {
    case DialogControlKind::kEdit: {
      // max_bytes limits the CP932 form, so the conversion from UTF-8 has to come before the cut.
      std::string text = Utf8ToCp932(f.value);
      text.resize(Cp932FitBytes(text, c->max_bytes));
      c->text = text;
      return true;
    }
    case DialogControlKind::kCombo: {
      // Text without a leading number gives 0 and so picks the first item. With three items, 0 to
      // 2 are accepted; an empty list refuses every value.
      long v = std::strtol(f.value.c_str(), nullptr, 10);
      if (v < 0 || v >= static_cast<long>(c->items.size())) {
        if (log)
          LogWrite(*log, LogLevel::kWarn, "dialog %d: item%d has no entry %ld; answer field ignored", spec.resource,
                   f.nth, v);
        return false;
      }
      c->value = static_cast<int>(v);
      return true;
    }
    case DialogControlKind::kSlider:
      // Clamping happens on the long, before the narrowing to int: in a range of 0 to 100, 150
      // becomes 100.
      c->value = static_cast<int>(std::clamp<long>(std::strtol(f.value.c_str(), nullptr, 10), c->min, c->max));
      return true;
    case DialogControlKind::kCheck:
      c->value = std::strtol(f.value.c_str(), nullptr, 10) != 0 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

int HeadlessHost::Dialog(DialogSpec& spec) {
  int answer = kIdCancel;
  bool scripted = false;
  if (!answers_.empty()) {
    // The answer leaves the queue before its fields are applied, so a box opened from on_change
    // takes the next one.
    HeadlessAnswer a = std::move(answers_.front());
    answers_.pop_front();
    for (const AnswerField& f : a.fields) {
      size_t index = 0;
      // on_change runs after each applied field, so later fields meet the controls as it left
      // them.
      if (ApplyField(spec, f, log, &index) && spec.on_change) spec.on_change(spec, index);
    }
    // Only the button is checked here; fields already applied stay applied even when it is
    // refused.
    if (a.button == kIdOk || (a.button == kIdCancel && spec.has_cancel)) {
      answer = a.button;
      scripted = true;
    } else if (log) {
      LogWrite(*log, LogLevel::kWarn, "dialog %d: queued answer %s is not one of its buttons", spec.resource,
               BoxResultName(a.button));
    }
  }
  // An unscripted dialog is cancelled if it can be, otherwise it ends with OK.
  if (!spec.has_cancel && !scripted) answer = kIdOk;
  // The controls are copied now, after the fields and on_change have had their effect.
  DialogRecord rec{spec.resource, Cp932ToUtf8(spec.caption), answer, spec.controls};
  if (log) {
    std::string values;
    for (const DialogControl& c : spec.controls) {
      if (c.kind == DialogControlKind::kText) continue;
      char num[32];
      std::snprintf(num, sizeof num, "%d", c.value);
      values += std::string(" ") + KindName(c.kind) + " " +
                (c.kind == DialogControlKind::kEdit ? "\"" + Cp932ToUtf8(c.text) + "\"" : std::string(num));
    }
    LogWrite(*log, LogLevel::kInfo, "dialog %d: caption \"%s\"%s answer %s%s", spec.resource, rec.caption.c_str(),
             values.c_str(), BoxResultName(answer), scripted ? "" : " (default)");
  }
  dialogs.push_back(std::move(rec));
  return answer;
}

FrameMetrics HeadlessHost::GetFrameMetrics() { return FrameMetrics{}; }

int DefaultBoxAnswer(int type) {
  // Only the button bits decide; other bits in type are ignored. Unlisted values count as an
  // OK-only box, which BoxHasButton and BoxButtonsName must match.
  switch (type & kBoxButtonMask) {
    case kBoxOkCancel:
    case kBoxYesNoCancel:
    case kBoxRetryCancel:
      return kIdCancel;
    case kBoxYesNo:
      return kIdNo;
    case kBoxAbortRetryIgnore:
      return kIdAbort;
    default:
      return kIdOk;
  }
}

bool BoxHasButton(int type, int answer) {
  switch (type & kBoxButtonMask) {
    case kBoxOk:
      return answer == kIdOk;
    case kBoxOkCancel:
      return answer == kIdOk || answer == kIdCancel;
    case kBoxAbortRetryIgnore:
      return answer == kIdAbort || answer == kIdRetry || answer == kIdIgnore;
    case kBoxYesNoCancel:
      return answer == kIdYes || answer == kIdNo || answer == kIdCancel;
    case kBoxYesNo:
      return answer == kIdYes || answer == kIdNo;
    case kBoxRetryCancel:
      return answer == kIdRetry || answer == kIdCancel;
    default:
      return answer == kIdOk;
  }
}

const char* BoxButtonsName(int type) {
  switch (type & kBoxButtonMask) {
    case kBoxOkCancel:
      return "OK/Cancel";
    case kBoxAbortRetryIgnore:
      return "Abort/Retry/Ignore";
    case kBoxYesNoCancel:
      return "Yes/No/Cancel";
    case kBoxYesNo:
      return "Yes/No";
    case kBoxRetryCancel:
      return "Retry/Cancel";
    default:
      return "OK";
  }
}

const char* BoxResultName(int result) {
  // The position in the table is the result number, so the order must stay as it is.
  static const char* const kNames[] = {"none", "ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  return result >= 0 && result <= 7 ? kNames[result] : "none";
}
