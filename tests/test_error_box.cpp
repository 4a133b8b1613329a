#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/engine_step.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "test_engine.h"

TEST(ErrorBox, AppendsScriptNameUnderGameCaption) {
  TestEngine t;
  std::strcpy(t.e.runtime.settings.value[1], "ゲーム");
  std::strcpy(t.e.script.calls.current_script_name, "INIT.SO4");
  int r = ErrorBox(t.e, "SocStack が overflow しました", kBoxOk | kBoxIconWarning);
  EXPECT_EQ(r, kIdOk);
  ErrorBox2(t.e, "a.bmp", " が読み込めません", kBoxRetryCancel | kBoxIconWarning);
  ASSERT_EQ(t.host.boxes.size(), 2u);
  EXPECT_EQ(t.host.boxes[0].text, u8"SocStack が overflow しました (INIT.SO4)");
  EXPECT_EQ(t.host.boxes[0].caption, u8"ゲーム");
  EXPECT_EQ(t.host.boxes[1].text, u8"a.bmp が読み込めません (INIT.SO4)");
  EXPECT_EQ(t.host.boxes[1].answer, kIdCancel);  // Retry/Cancel defaults to Cancel
}

TEST(ErrorBox, TextIsBoundedAndNeverAFormat) {
  TestEngine t;
  std::string huge(100000, 'x');
  huge += "%s%n";
  ErrorBox2(t.e, huge.c_str(), "%d%s", kBoxOk);
  ASSERT_EQ(t.host.boxes.size(), 1u);
  EXPECT_EQ(t.host.boxes[0].text.size(), size_t{kErrorTextBuffer - 1});
  ErrorBox(t.e, "%s%s%n", kBoxOk);
  EXPECT_EQ(t.host.boxes[1].text, "%s%s%n ()");
}

TEST(ErrorBox, ScriptedAnswersAndHaltDuringBox) {
  TestEngine t;
  ResetModes(t.e);
  EXPECT_TRUE(PushMode(t.e, RunModeId::kTimedWait));
  // The box halts the engine in kHalt and the wait resumes afterwards.
  struct Probe : HeadlessHost {
    Engine* e = nullptr;
    RunModeId seen_mode = RunModeId::kExecute;
    int MessageBox(const std::string& text, const std::string& cap, int type) override {
      seen_mode = RunMode(*e);
      return HeadlessHost::MessageBox(text, cap, type);
    }
  } probe;
  probe.e = &t.e;
  t.e.host = &probe;
  probe.QueueAnswer(kIdRetry);
  probe.QueueAnswer(kIdYes);  // not a button of the next box: its default is used
  EXPECT_EQ(ErrorBox(t.e, "x", kBoxRetryCancel), kIdRetry);
  EXPECT_EQ(probe.seen_mode, RunModeId::kHalt);
  EXPECT_EQ(RunMode(t.e), RunModeId::kTimedWait);
  EXPECT_EQ(ErrorBox(t.e, "y", kBoxOk), kIdOk);
  EXPECT_EQ(t.e.runtime.modes.top, 1);
}

TEST(FatalStop, ShutdownRunsOnceAfterTheStepUnwinds) {
  TestEngine t;
  t.host.CreateMainWindow("GAME", 640, 480);
  t.host.SetTimer(100, 16);
  ResetModes(t.e);
  // A mode-0 handler that fails twice in one step, as a command after its box.
  SetRunModeHandler(t.e, RunModeId::kExecute, [](Engine& e) {
    FatalStop(e);
    EXPECT_EQ(e.runtime.shutdown_count, 0);  // nothing is freed under a running handler
    FatalStop(e);
    return Flow::kYield;
  });
  int code = t.host.RunMessageLoop(t.client);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(t.e.runtime.stopping, 1);
  EXPECT_EQ(t.e.runtime.shutdown_count, 1);
  EXPECT_EQ(t.host.ticks_dispatched, 1u);
  EXPECT_FALSE(t.host.HasMainWindow());
}
