// Keys, buttons and the main window's input tracking on a running script.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vk.h"
#include "runtime/main_window.h"
#include "runtime/run_modes.h"
#include "script/events.h"
#include "script/input.h"
#include "script_harness.h"
#include "storage/file_access.h"
#include "test_gfx_fixture.h"
#include "test_player_game.h"

namespace {

// Feeds synthetic host events to an engine that has a small endless script loaded, and checks what
// the window procedure, the key helpers and the script events make of them. Most tests load a
// script, step it once so that its setup commands have run, push the run mode under test and then
// send input. Results are read from the run mode, the event stack depth, script variables, hooks
// that record clicks, or the host's message queue. Arguments left out when an event is built stay
// zero, so a case names only the fields that matter to it.
HostEvent Ev(HostEventKind kind, int32_t code = 0, int32_t x = 0, int32_t y = 0) {
  HostEvent e;
  e.kind = kind;
  e.code = code;
  e.x = x;
  e.y = y;
  return e;
}

// Return, Space and a primary release end the page wait whatever the cancel setting is. Escape, a
// secondary release and numpad 0 end it only after set_cancel_advance 1, and numpad 2 does not end
// it even then.
TEST(EventsInput, PageWaitKeys) {
  enum Input { kKey, kPrimaryUp, kSecondaryUp };
  struct Case {
    bool cancel_advance;
    Input input;
    int vk;
    bool advances;
  } cases[] = {
      {false, kKey, kVkReturn, true},  {false, kKey, kVkSpace, true},   {false, kPrimaryUp, 0, true},
      {false, kKey, kVkEscape, false}, {false, kSecondaryUp, 0, false}, {false, kKey, kVkNumpad0, false},
      {false, kKey, kVkDown, false},   {false, kKey, 'A', false},       {true, kKey, kVkEscape, true},
      {true, kSecondaryUp, 0, true},   {true, kKey, kVkNumpad0, true},  {true, kKey, kVkNumpad0 + 2, false},
      {true, kKey, kVkReturn, true},
  };
  for (const Case& c : cases) {
    ScriptRun r;
    ASSERT_TRUE(r.Load(std::string("set_cancel_advance ") + (c.cancel_advance ? "1" : "0") + "\ndo\nloop 1\n"));
    // The step runs set_cancel_advance and leaves the script in its endless loop. The wait is
    // pushed only afterwards, because the command has to be executed before the input arrives.
    r.Steps(1);
    EXPECT_TRUE(PushMode(r.e, RunModeId::kPageWait));
    if (c.input == kKey)
      KeyDown(r.e, c.vk);
    else if (c.input == kPrimaryUp)
      PrimaryUp(r.e, 0, 5, 5);
    else
      SecondaryUp(r.e, 0, 5, 5);
    EXPECT_EQ(RunMode(r.e) == RunModeId::kExecute, c.advances)
        << "cancel " << c.cancel_advance << " input " << c.input << " vk " << c.vk;
    if (c.advances) {
      // A key is recorded by its own code and the buttons by 1 and 2, so a secondary release with
      // cancel on must leave 2.
      EXPECT_EQ(r.e.script.events.last_advance_key, c.input == kKey ? c.vk : c.input == kPrimaryUp ? 1 : 2);
    }
  }
}

// The same 'D' is sent twice: without Shift it logs nothing, and once the host has seen Shift go
// down it logs its window's name. The hotkeys must not pop the page wait, which is still on top
// after both.
TEST(EventsInput, DebugHotkeysNeedShiftAndLeaveThePageWait) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("do\nloop 1\n"));
  Engine& e = r.e;
  EXPECT_TRUE(PushMode(e, RunModeId::kPageWait));
  e.log.last.clear();
  KeyDown(e, 'D');
  EXPECT_EQ(e.log.last, "");
  HostEvent shift = Ev(HostEventKind::kKeyDown, kVkShift);
  r.host.InjectEvent(shift);
  KeyDown(e, 'D');
  EXPECT_NE(e.log.last.find("DebWin"), std::string::npos);
  KeyDown(e, 'W');
  EXPECT_NE(e.log.last.find("WinWin"), std::string::npos);
  EXPECT_EQ(RunMode(e), RunModeId::kPageWait);
  // A key the page wait takes is no hotkey.
  e.script.events.wait_key[int{'F'}] = 1;
  // Shift is still down here, so the log is cleared to let an empty one prove that 'F' went to the
  // page wait and not to a hotkey.
  e.log.last.clear();
  KeyDown(e, 'F');
  EXPECT_EQ(e.log.last, "");
  EXPECT_EQ(RunMode(e), RunModeId::kExecute);
}

// The filter chooses which half of a keystroke enters the key event: 1 is the press, 2 the release
// and 3 both. Codes 300 and -1 lie outside the table, and v[1] is preset to 77 so that a read
// which wrongly stored something would show.
TEST(EventsInput, KeyEventFilter) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
      key_event @k
      set_key_filter 13, 2
      set_key_filter 32, 1
      set_key_filter 27, 3
      set_key_filter 300, 1
      set_key_filter -1, 1
      label v[1] = 77
      get_key_filter v[1], 300
      get_key_filter v[2], 13
      set_key_filter 40, 255
      get_key_filter v[3], 40
      do
      loop 1
    k:
      return_event
  )"));
  r.Steps(1);
  ASSERT_EQ(r.BoxCount(), 0u) << r.BoxText(0);
  EXPECT_EQ(r.Var(1), 77);  // codes outside 0-255 change and read nothing
  EXPECT_EQ(r.Var(2), 2);
  EXPECT_EQ(r.Var(3), -1);  // read as a signed byte
  Engine& e = r.e;
  EXPECT_TRUE(PushMode(e, RunModeId::kPageWait));
  // Filter 2: Return is swallowed on the way down and entered on the way up.
  KeyDown(e, kVkReturn);
  EXPECT_EQ(RunMode(e), RunModeId::kPageWait);
  EXPECT_EQ(e.script.calls.soc_top, 0);
  KeyUp(e, kVkReturn);
  // No step runs between the keys, so return_event is never reached and each entered event stays
  // on the stack. The depth therefore counts entries: 1 after Return, 2 after Space, 4 after both
  // halves of Escape.
  EXPECT_EQ(e.script.calls.soc_top, 1);
  EXPECT_EQ(e.script.events.last_key, kVkReturn);
  EXPECT_EQ(e.script.events.last_key_kind, 2);
  // Filter 1: Space on the way down only.
  KeyUp(e, kVkSpace);
  EXPECT_EQ(e.script.calls.soc_top, 1);
  KeyDown(e, kVkSpace);
  EXPECT_EQ(e.script.calls.soc_top, 2);
  EXPECT_EQ(e.script.events.last_key_kind, 1);
  // Filter 3: both ways.
  KeyDown(e, kVkEscape);
  KeyUp(e, kVkEscape);
  EXPECT_EQ(e.script.calls.soc_top, 4);
  // The key event is gone with key_event_off: Return ends the page wait again.
  e.script.events.request[kKeyEvent].kind = kEventOff;
  // The four entries were never returned from, so the mode stack is put back by hand to a page
  // wait at index 1. run_mode and the top entry are written together because both hold the current
  // mode.
  ModeStack& s = e.runtime.modes;
  s.top = 1;
  s.run_mode = s.entry[1] = static_cast<int32_t>(RunModeId::kPageWait);
  KeyDown(e, kVkReturn);
  EXPECT_EQ(RunMode(e), RunModeId::kExecute);
}

// Each case lists window events and the clicks the selection should hear. In the third case the
// pointer leaves at x = -5 with the button held, so the release after its return is not reported,
// yet the next full click gives 1 and -1 again. An x of 700 is likewise off the 640 wide surface.
TEST(EventsInput, PressAndReleaseTracking) {
  struct Case {
    const char* name;
    bool click_on_press;
    std::vector<HostEvent> events;
    std::vector<int> reported;
  } cases[] = {
      {"press and release inside",
       false,
       {Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10), Ev(HostEventKind::kMouseUp, kMouseLeft, 12, 10)},
       {1, -1}},
      {"release after leaving reports nothing",
       false,
       {Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10), Ev(HostEventKind::kMouseMove, 0, 700, 10),
        Ev(HostEventKind::kMouseUp, kMouseLeft, 700, 10)},
       {1}},
      {"a later click after the pointer left still counts",
       false,
       {Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10), Ev(HostEventKind::kMouseMove, 0, -5, 10),
        Ev(HostEventKind::kMouseMove, 0, 10, 10), Ev(HostEventKind::kMouseUp, kMouseLeft, 10, 10),
        Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10), Ev(HostEventKind::kMouseUp, kMouseLeft, 10, 10)},
       {1, 1, -1}},
      {"click on press reports the release once",
       true,
       {Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10), Ev(HostEventKind::kMouseUp, kMouseLeft, 10, 10),
        Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10), Ev(HostEventKind::kMouseUp, kMouseLeft, 10, 10)},
       {1, -1, 1, -1}},
      {"nothing while the application is inactive",
       false,
       {Ev(HostEventKind::kFocusOut), Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10),
        Ev(HostEventKind::kMouseUp, kMouseLeft, 10, 10), Ev(HostEventKind::kFocusIn),
        Ev(HostEventKind::kMouseDown, kMouseLeft, 10, 10)},
       {1}},
  };
  for (const Case& c : cases) {
    ScriptRun r;
    ASSERT_TRUE(r.Load("do\nloop 1\n"));
    std::vector<int> clicks;  // what reached the selection: 1 press, -1 release
    // Calls with a zero are neither press nor release and are left out, so that pointer moves
    // cannot disturb the compared list.
    r.e.hooks.select_mouse = [&](Engine&, int32_t what, int32_t, int32_t, int32_t) {
      if (what != 0) clicks.push_back(what);
    };
    r.e.runtime.click_on_press = c.click_on_press;
    EXPECT_TRUE(PushMode(r.e, RunModeId::kSelection));
    for (const HostEvent& ev : c.events) MainWndProc(r.e, ev);
    EXPECT_EQ(clicks, c.reported) << c.name;
  }
}

// In kHalt, the mode an open box puts the engine in, the key event is counted as deferred and not
// put on the stack. After the mode is popped it runs exactly once: v[3] goes from 0 to 1 and the
// stack is empty again.
TEST(EventsInput, EntriesWhileABoxIsOpenWaitForItToClose) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
      key_event @k
      set_key_filter 13, 1
      do
      loop 1
    k:
      label v[3] = v[3] + 1
      return_event
  )"));
  r.Steps(1);
  Engine& e = r.e;
  EXPECT_TRUE(PushMode(e, RunModeId::kHalt));
  KeyDown(e, kVkReturn);
  EXPECT_EQ(e.script.calls.soc_top, 0);
  EXPECT_EQ(e.script.events.deferred_count, 1);
  r.Steps(2);  // the box is still open: nothing runs
  EXPECT_EQ(r.Var(3), 0);
  EXPECT_TRUE(PopMode(e));
  r.Steps(2);
  EXPECT_EQ(r.Var(3), 1);
  EXPECT_EQ(e.script.calls.soc_top, 0);
  EXPECT_EQ(RunMode(e), RunModeId::kExecute);
}

TEST(EventsInput, AWaitInterruptedByTheTimerEventStaysBelowIt) {
  ScriptRun r;
  ASSERT_TRUE(r.Load(R"(
      timer_event @t
      do
      loop 1
    t:
      label v[1] = v[1] + 1
      return_event
  )"));
  RegisterRunModes(r.e);
  r.Steps(1);
  Engine& e = r.e;
  EXPECT_TRUE(PushMode(e, RunModeId::kTimedWait));
  e.runtime.wait_deadline = 0;  // already due
  // With the deadline passed and the countdown at zero, the wait and the timer event are due in
  // the same step. That forces the order being tested: the event goes on top first, and the wait
  // may pop only itself, never the event's mode.
  e.script.events.timer_countdown = 0;
  r.Steps(1);
  // The event's run mode 0 lay on the wait, which did not pop it; the event
  // ran in the same step and returned to the wait.
  EXPECT_EQ(r.Var(1), 1);
  ASSERT_EQ(e.runtime.modes.top, 1);
  EXPECT_EQ(RunMode(e), RunModeId::kTimedWait);
  // The deadline is still in the past, so one more step is enough to end the wait and bring the
  // stack back to index 0.
  r.Steps(1);  // the wait ends
  EXPECT_EQ(RunMode(e), RunModeId::kExecute);
  EXPECT_EQ(e.runtime.modes.top, 0);
}

// Sizes are cut to a whole percentage of the 640 x 480 surface. A width of 1000 is 156.25 %, cut
// to 156, and 640 x 156 / 100 = 998.4 gives 998; the height goes 750, 156, 748.8, 748.
TEST(EventsInput, WindowSizeSnapsToWholePercent) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("do\nloop 1\n"));
  Engine& e = r.e;
  int w = 0, h = 0;
  MainWndProc(e, Ev(HostEventKind::kResize, 0, 1000, 750));
  r.host.GetClientSize(&w, &h);
  EXPECT_EQ(w, 998);  // 156 %
  EXPECT_EQ(h, 748);
  // The zoom is taken back from the snapped size: 998 x 100 / 640.
  EXPECT_EQ(e.graphics.zoom_x.percent, 155);
  // The height loses a percent in the same way: 748 x 100 / 480 = 155.8, cut to 155.
  EXPECT_EQ(e.graphics.zoom_y.percent, 155);
  MainWndProc(e, Ev(HostEventKind::kResize, 0, 300, 200));  // never below the surface
  r.host.GetClientSize(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(e.graphics.zoom_x.percent, 100);
  // A minimised window reports a zero size: nothing changes, nothing divides by it.
  MainWndProc(e, Ev(HostEventKind::kResize, 0, 0, 0));
  EXPECT_EQ(e.graphics.zoom_x.percent, 100);
  EXPECT_EQ(e.runtime.window.stored_w, 640);
}

TEST(EventsInput, ResizingSetsTheGameZoomThatScriptsAndTheMouseSee) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("do\nget_zoom v[1], v[2]\nloop 1\n"));
  Engine& e = r.e;
  // The resize comes before the first step, so get_zoom already reads 1280 x 100 / 640 = 200.
  MainWndProc(e, Ev(HostEventKind::kResize, 0, 1280, 960));
  r.Steps(1);
  EXPECT_EQ(r.Var(1), 200);
  EXPECT_EQ(r.Var(2), 200);
  // Client points are divided by the zoom; the right half of the doubled
  // window is still on the surface.
  std::vector<std::pair<int, int>> points;  // where presses reached the selection
  e.hooks.select_mouse = [&](Engine&, int32_t what, int32_t, int32_t x, int32_t y) {
    if (what == 1) points.push_back({x, y});
  };
  EXPECT_TRUE(PushMode(e, RunModeId::kSelection));
  // Halved by the zoom this is 500, 450. Undivided, x = 1000 would lie beyond the 640 wide surface
  // and the press would be lost.
  MainWndProc(e, Ev(HostEventKind::kMouseDown, kMouseLeft, 1000, 900));
  std::vector<std::pair<int, int>> want = {{500, 450}};
  EXPECT_EQ(points, want);
}

TEST(EventsInput, WheelListsAndTheMaximiseBoxPostCommands) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("do\nloop 1\n"));
  Engine& e = r.e;
  RuntimeState& rt = e.runtime;
  rt.wheel_forward[0] = WheelEntry{0x100, kVkUp, 0};     // a key down
  rt.wheel_forward[3] = WheelEntry{0x111, 0x10042, 0};   // a command is no input: never posted
  rt.wheel_backward[1] = WheelEntry{0x101, kVkDown, 0};  // a key up
  MainWndProc(e, Ev(HostEventKind::kMouseWheel, 120));
  HostEvent got;
  EXPECT_FALSE(r.host.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kCommand, false, &got));  // mapping off
  rt.wheel_map_enabled = 1;
  // One notch each way walks the forward and then the backward list. The earlier notch, sent with
  // mapping off, must have left nothing behind, or kVkUp would appear twice.
  MainWndProc(e, Ev(HostEventKind::kMouseWheel, 120));
  MainWndProc(e, Ev(HostEventKind::kMouseWheel, -120));
  MainWndProc(e, Ev(HostEventKind::kMaximize));
  std::vector<std::pair<HostEventKind, int32_t>> posted;
  // The range includes kCommand, so the 0x10042 entry would be found here if the wheel had posted
  // it. Queue order is checked too.
  while (r.host.TakeEvent(HostEventKind::kKeyDown, HostEventKind::kCommand, true, &got))
    posted.push_back({got.kind, got.code});
  std::vector<std::pair<HostEventKind, int32_t>> want = {
      {HostEventKind::kKeyDown, kVkUp}, {HostEventKind::kKeyUp, kVkDown}, {HostEventKind::kCommand, 0xFFFD}};
  EXPECT_EQ(posted, want);
}

TEST(EventsInput, AboutBoxShowsTheVersionLineThenWaitsForRelease) {
  TestGame g;
  g.Text("GAME.VER", "Version 1.25\tbuild\r\nsecond line\r\n");
  ScriptRun r;
  ASSERT_TRUE(r.Load("do\nloop 1\n"));
  Engine& e = r.e;
  // The directory has to be set before InitDataDirs, and both before the command, because the
  // version file is given by bare name.
  e.storage.game_dir = g.dir;
  InitDataDirs(e);
  e.runtime.settings.version_file = "GAME.VER";
  MainWndProc(e, Ev(HostEventKind::kCommand, 0xFFFF));
  ASSERT_EQ(r.host.dialogs.size(), 1u);
  ASSERT_FALSE(r.host.dialogs[0].controls.empty());
  // The text is cut at the tab, so neither "build" nor the second line gets into the box.
  EXPECT_EQ(r.host.dialogs[0].controls[0].text, "Version 1.25");
  EXPECT_EQ(RunMode(e), RunModeId::kBoxRelease);
}

}  // namespace

namespace {

TEST(EventsInput, ActivationRestacksTheDisplayWindows) {
  GfxEngine g;
  Engine& e = g.e;
  ASSERT_TRUE(g.Make(1, 1, 0, 0, 8, 8, 8, 1));
  ASSERT_TRUE(g.Make(2, 1, 0, 0, 8, 8, 8, 2));
  ASSERT_TRUE(SetWindowField(e, 2, 32, 0));  // window 2 to the front, not yet restacked
  // This copy is taken before the focus events and still reads 1, 2, which shows that setting the
  // field alone does not reorder the stack.
  std::vector<int32_t> before(e.graphics.stack, e.graphics.stack + e.graphics.stack_count);
  MainWndProc(e, Ev(HostEventKind::kFocusOut));
  MainWndProc(e, Ev(HostEventKind::kFocusIn));
  std::vector<int32_t> after(e.graphics.stack, e.graphics.stack + e.graphics.stack_count);
  EXPECT_EQ(before, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(after, (std::vector<int32_t>{2, 1}));
  // With activation handling off, nothing happens.
  SetWindowField(e, 1, 32, -1);
  // Window 1 now has -1 against window 2's 0, so a restack would bring it to the front. Window 2
  // staying first proves that none took place.
  e.runtime.activation_handling = 0;
  MainWndProc(e, Ev(HostEventKind::kFocusIn));
  EXPECT_EQ(e.graphics.stack[0], 2);
}

}  // namespace

namespace {

// FlushInput takes at most one press and one release of each button and one
// key down and one key up; what it leaves stays queued in order.
TEST(EventsInput, FlushInputTakesOneMessageOfEachKind) {
  using K = HostEventKind;
  // In the second case the first left and the right press are taken and the other left press
  // stays. In the third, Space goes, Return stays as the second key down, and the mouse move is
  // not a kind that gets flushed.
  struct Case {
    const char* name;
    std::vector<HostEvent> queued;
    std::vector<std::pair<K, int32_t>> left;
  } cases[] = {
      {"one of each button",
       {Ev(K::kMouseDown, kMouseLeft), Ev(K::kMouseDown, kMouseRight), Ev(K::kMouseDown, kMouseMiddle),
        Ev(K::kMouseUp, kMouseLeft), Ev(K::kKeyDown, kVkReturn), Ev(K::kKeyUp, kVkReturn)},
       {}},
      {"a second press of a button stays",
       {Ev(K::kMouseDown, kMouseLeft), Ev(K::kMouseDown, kMouseRight), Ev(K::kMouseDown, kMouseLeft)},
       {{K::kMouseDown, kMouseLeft}}},
      {"one key down of two",
       {Ev(K::kKeyDown, kVkSpace), Ev(K::kKeyDown, kVkReturn), Ev(K::kMouseMove)},
       {{K::kKeyDown, kVkReturn}, {K::kMouseMove, 0}}},
  };
  for (const Case& c : cases) {
    ScriptRun r;
    ASSERT_TRUE(r.Load("do\nloop 1\n"));
    for (const HostEvent& ev : c.queued) r.host.PostEvent(ev);
    FlushInput(r.e);
    std::vector<std::pair<K, int32_t>> left;
    HostEvent got;
    while (r.host.TakeEvent(K::kNone, K::kDestroy, true, &got)) left.push_back({got.kind, got.code});
    EXPECT_EQ(left, c.left) << c.name;
  }
}

}  // namespace
