// The monitors as a host sees them: listed lines through the filter, clicks
// and keys carried out on the next step, changed values and the go-to field.
#include <gtest/gtest.h>

#include "debug/monitor_panels.h"
#include "debug/monitors.h"
#include "platform/headless/headless_answer.h"
#include "platform/vk.h"
#include "runtime/run_modes.h"
#include "script_harness.h"

namespace {

TEST(DebugPanels, ActionsWaitForTheStepAndAModalBox) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("")) << r.error;
  Engine& e = r.e;
  RegisterRunModes(e);
  MonitorPanels panels(e);
  OpenMonitor(e, kRegWin);
  // The filter text is the bracketed index of one line, so listed row 0 stands for variable 77;
  // the click below passes row 0 and must still reach that variable.
  std::snprintf(e.debug.view[kRegWin].filter, kMonitorFilterBytes, "[00000000077]");
  panels.BeginFrame();
  ASSERT_EQ(panels.ListedCount(kRegWin), 1);
  EXPECT_EQ(panels.ListedLine(kRegWin, 0).substr(0, 13), "[00000000077]");

  std::vector<HeadlessAnswer> a;
  std::string error;
  ASSERT_TRUE(ParseAnswerList("ok+text=5", &a, &error)) << error;
  r.host.QueueAnswer(a[0]);
  panels.Click(kRegWin, 0, 20);
  EXPECT_EQ(r.Var(77), 0);  // nothing happens inside the host's drawing
  // A halted mode on top holds the queued click back without dropping it: the first RunActions
  // changes nothing, and the one after PopMode opens the single dialog and stores 5.
  ASSERT_TRUE(PushMode(e, RunModeId::kHalt));
  panels.RunActions();
  EXPECT_EQ(r.Var(77), 0);
  ASSERT_TRUE(PopMode(e));
  panels.RunActions();
  EXPECT_EQ(r.Var(77), 5);
  EXPECT_EQ(r.host.dialogs.size(), 1u);

  // With the filter empty again, Next moves the top line by 8 and Down by 1, giving the 9 below.
  // Taking the request clears it, and -1 means none is pending.
  e.debug.view[kRegWin].filter[0] = 0;
  panels.Key(kRegWin, kVkNext);
  panels.Key(kRegWin, kVkDown);
  EXPECT_EQ(panels.TakeScrollRequest(kRegWin), -1);
  panels.RunActions();
  EXPECT_EQ(panels.TakeScrollRequest(kRegWin), 9);
  EXPECT_EQ(panels.TakeScrollRequest(kRegWin), -1);
  panels.Close(kRegWin);
  panels.RunActions();
  EXPECT_FALSE(MonitorIsOpen(e, kRegWin));
}

TEST(DebugPanels, ChangedValuesAndGoTo) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("")) << r.error;
  Engine& e = r.e;
  MonitorPanels panels(e);
  OpenMonitor(e, kRegWin);
  // The first Tick sets the values to compare with, so the write to variable 12 shows as changed
  // after the second Tick and no longer after the third.
  panels.Tick();
  r.SetVar(12, 3);
  panels.Tick();
  EXPECT_TRUE(panels.ListedLineChanged(kRegWin, 12));
  EXPECT_FALSE(panels.ListedLineChanged(kRegWin, 11));
  panels.Tick();
  EXPECT_FALSE(panels.ListedLineChanged(kRegWin, 12));

  EXPECT_EQ(panels.GoTo(kRegWin, "1500"), 1500);
  EXPECT_EQ(panels.GoTo(kRegWin, "x"), -1);
  EXPECT_EQ(panels.GoTo(kRegWin, "99999999"), -1);
  EXPECT_EQ(panels.GoTo(kWinWin, "5"), -1);
  std::snprintf(e.debug.view[kRegWin].filter, kMonitorFilterBytes, "(0X");  // the non-zero values
  panels.BeginFrame();
  // The result is a row of the filtered list, not a variable number: 12 holds 3 and is row 0, and
  // 13 is zero and unlisted, so the next listed line, row 1, is taken.
  EXPECT_EQ(panels.GoTo(kRegWin, "13"), 1);  // after 12 comes the first engine setting
}

}  // namespace
