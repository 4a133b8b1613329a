// The headless backend: a virtual clock, scripted input and box answers, and
// a record of everything shown. The same run gives the same log and pixels.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dated_wall_clock.h"
#include "platform/headless/headless_answer.h"
#include "platform/headless/headless_audio.h"
#include "platform/host.h"
#include "platform/message_queue.h"

struct Logger;

struct BoxRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  int type = 0;
  int answer = 0;
};

struct DialogRecord {
  int resource = 0;
  std::string caption;  // UTF-8
  int answer = 0;
  std::vector<DialogControl> controls;  // as the dialog ended (texts CP932)
};

// One object serves the events, the window and the boxes (they share the
// virtual clock and the window's size); the calendar and the audio device
// are members that follow the same clock.
class HeadlessHost : public Host, public EventService, public WindowService, public BoxService {
 public:
  HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  HostServices Services() override { return {this, this, this, &wall, &audio}; }

  // Set-up for tests and the headless runner.
  uint64_t instruction_cost_ns = 1000;  // virtual time one executed instruction costs
  Logger* log = nullptr;                // boxes are logged here when set
  // Called before each timer event is dispatched, with the number of timer
  // events dispatched so far; it may inject input for that step.
  std::function<void(HeadlessHost&, uint64_t)> before_tick;

  void InjectEvent(const HostEvent& event);  // also updates the async key and button state
  // When set, InjectEvent leaves the key, button and pointer state alone and
  // each event sets it as it leaves the queue (dispatched or taken), so that
  // a key's state inside one step follows the order of the input.
  bool state_on_delivery = false;
  void QueueAnswer(int box_result);                // next box answer; otherwise the box's default
  void QueueAnswer(const HeadlessAnswer& answer);  // a dialog's too, with its fields
  // Dispatches queued events (and a pending destroy) without advancing time.
  void Drain(HostClient& client);

  // What happened.
  std::vector<BoxRecord> boxes;
  std::vector<DialogRecord> dialogs;
  uint64_t ticks_dispatched = 0;
  bool starved = false;        // the loop ended because nothing could ever happen again
  std::string caption;         // main window caption, CP932
  std::vector<uint8_t> frame;  // last presented picture, 24-bit BGR top-down
  int frame_w = 0, frame_h = 0;
  uint64_t clock_ns = 0;
  int pointer_moves = 0;  // SetPointerPos calls the host carried out
  bool cursor_visible = true;
  int cursor_calls = 0;  // ShowCursor calls that changed the visibility
  int activations = 0;   // ActivateMainWindow calls

  // The calendar: kHeadlessDate at virtual time 0 unless started at another.
  DatedWallClock wall;
  // Pulled before each timer tick; `audio.keep` records what it rendered.
  HeadlessAudioOutput audio{&clock_ns};

  // EventService.
  uint32_t TimeMs() override;
  uint32_t InstructionClock() override;
  CountedClock Counted() override { return {&clock_ns, &instruction_cost_ns}; }
  bool SetTimer(int id, uint32_t period_ms) override;
  void KillTimer(int id) override;
  int RunMessageLoop(HostClient& client) override;
  void PostQuit(int code) override;
  void PostEvent(const HostEvent& event) override;
  bool TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) override;
  bool KeyIsDown(int vk) override;
  void PointerPos(int* x, int* y) override;
  bool SetPointerPos(int x, int y) override;
  // WindowService.
  bool CreateMainWindow(const std::string& caption, int client_w, int client_h) override;
  void ShowMainWindow() override;
  bool HasMainWindow() override;
  void RequestDestroyMainWindow() override;
  void SetClientSize(int w, int h) override;
  void GetClientSize(int* w, int* h) override;
  void Present(const SurfaceView& view) override;
  FrameMetrics GetFrameMetrics() override;
  void ShowCursor(bool shown) override {
    if (shown != cursor_visible) ++cursor_calls;
    cursor_visible = shown;
  }
  void ActivateMainWindow() override { ++activations; }
  // BoxService.
  int MessageBox(const std::string& text, const std::string& caption, int type) override;
  int Dialog(DialogSpec& spec) override;
  void SetMenuBar(const HostMenuTree& tree) override;
  void SetFullScreen(bool on) override { full_screen = on; }
  void DesktopSize(int* w, int* h) override {
    *w = desktop_w;
    *h = desktop_h;
  }

  // The menus as the game last set them; a click on the item with this
  // command, if the player could reach it (an enabled item, in a popup that
  // opens): queues the command, else logs and returns false.
  HostMenuTree menu;
  bool ChooseMenuItem(int id);
  bool full_screen = false;
  int desktop_w = 1920, desktop_h = 1080;

 private:
  bool DispatchOne(HostClient& client);
  void ApplyInputState(const HostEvent& event);

  MessageQueue queue_;  // on clock_ns
  std::deque<HeadlessAnswer> answers_;
  bool keys_[256] = {};
  int pointer_x_ = 0, pointer_y_ = 0;
  bool window_ = false;
  bool destroy_pending_ = false;
  int client_w_ = 0, client_h_ = 0;
};

// The answer a box gets when no answer was queued: OK for OK-only boxes,
// otherwise the button that backs out (Cancel, No, Abort).
int DefaultBoxAnswer(int type);
// Whether `answer` is one of the buttons of a box of this type.
bool BoxHasButton(int type, int answer);
// "OK", "Retry/Cancel", ... for logs.
const char* BoxButtonsName(int type);
const char* BoxResultName(int result);
