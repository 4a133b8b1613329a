#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "runtime/settings.h"
#include "script/fault.h"
#include "test_engine.h"

// The host receives the boxes' texts as code page 932 whichever compiler
// built the engine: the expected bytes are written out here, not converted.
TEST(ErrorBox, TextsReachTheHostAsCp932Bytes) {
  struct Raw : HeadlessHost {
    std::vector<std::pair<std::string, std::string>> shown;  // text, caption
    int MessageBox(const std::string& text, const std::string& cap, int type) override {
      shown.emplace_back(text, cap);
      return HeadlessHost::MessageBox(text, cap, type);
    }
  } raw;
  TestEngine t;
  t.e.host = raw.Services();
  raw.log = &t.e.log;
  const char kGame[] = "\x83\x51\x81\x5b\x83\x80";        // ゲーム
  const char kScript[] = "\x83\x65\x83\x58\x83\x67.SO4";  // テスト.SO4
  const char kName[] = "\x95\x5c.BMP";                    // 表.BMP, trail byte 0x5C
  const char kCantRead[] = " \x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1";  // " が読み込めません"
  t.e.runtime.settings.caption = kGame;
  std::strcpy(t.e.script.calls.current_script_name, kScript);

  EXPECT_EQ(ErrorBox(t.e, "SocStack が overflow しました", kBoxOk | kBoxIconWarning), kIdOk);
  ErrorBox2(t.e, kName, " が読み込めません", kBoxRetryCancel | kBoxIconWarning);
  ScriptFault2(t.e, kScript, "(so4 file) が読み込めません");
  SystemBox(t.e, "初期化に失敗しました(InitPre)", "qelbo", kBoxOk);
  const std::pair<std::string, std::string> want[] = {
      {std::string("SocStack \x82\xaa overflow \x82\xb5\x82\xdc\x82\xb5\x82\xbd (") + kScript + ")", kGame},
      {std::string(kName) + kCantRead + " (" + kScript + ")", kGame},
      {std::string(kScript) + "(so4 file)" + kCantRead + " (" + kScript + ")", kGame},
      {"\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd(InitPre)", "qelbo"},
  };
  ASSERT_EQ(raw.shown.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(raw.shown[k].first, want[k].first) << k;
    EXPECT_EQ(raw.shown[k].second, want[k].second) << k;
  }
  // What the log and the player's records show is UTF-8 again.
  EXPECT_EQ(raw.boxes[1].text, "表.BMP が読み込めません (テスト.SO4)");
  EXPECT_EQ(raw.boxes[1].caption, "ゲーム");
  EXPECT_EQ(raw.boxes[1].answer, kIdCancel);  // Retry/Cancel defaults to Cancel
  EXPECT_EQ(t.e.runtime.last_error, "テスト.SO4(so4 file) が読み込めません (テスト.SO4)");

  // A built-in setting is a text of the game, in code page 932 too.
  SettingTexts builtin;
  std::string why;
  ASSERT_TRUE(ReadSettingSources(GameLocation{}, &builtin, &why)) << why;
  EXPECT_STREQ(builtin.value[17],
               "\x82\x62\x82\x63\x81\x7c\x82\x71\x82\x6e\x82\x6c\x82\xcc\x93\xfc\x82\xc1\x82\xc4\x82\xa2\x82\xe9\x83"
               "\x68\x83\x89\x83\x43\x83\x75\x82\xf0\x8e\x77\x92\xe8\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42");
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
  t.e.host = probe.Services();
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
