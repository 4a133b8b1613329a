// The debug monitors headless: the log and its commands, the lines of each
// monitor, the hot keys and the edits a click makes.
#include <gtest/gtest.h>

#include <string>

#include "debug/monitors.h"
#include "platform/headless/headless_answer.h"
#include "platform/text_codec.h"
#include "platform/vk.h"
#include "runtime/run_modes.h"
#include "runtime/startup.h"
#include "script/input.h"
#include "script_harness.h"
#include "test_gfx_fixture.h"

namespace {

HeadlessAnswer Answer(const std::string& list) {
  std::vector<HeadlessAnswer> a;
  std::string error;
  EXPECT_TRUE(ParseAnswerList(list, &a, &error)) << error;
  return a.empty() ? HeadlessAnswer{} : a[0];
}

TEST(DebugLog, CommandsExpandFormatAndOpenTheLog) {
  ScriptRun r;
  ASSERT_TRUE(
      r.Load("label v[5] = 42\n"
             "debug_print \"five=$AR5\"\n"
             "debug_print_value \"v:\", -1\n"
             "debug_print_value \"z\", 0\n"
             "debug_print_value \"\", 305419896\n"))
      << r.error;
  EXPECT_FALSE(MonitorIsOpen(r.e, kDebWin));
  r.Steps(1);
  ASSERT_TRUE(MonitorIsOpen(r.e, kDebWin));
  ASSERT_EQ(MonitorLineCount(r.e, kDebWin), 4);
  EXPECT_EQ(std::string(DebugLogLine(r.e, 0)), "five=42");
  EXPECT_EQ(std::string(DebugLogLine(r.e, 1)), "v:-1(0XFFFFFFFF)");
  EXPECT_EQ(std::string(DebugLogLine(r.e, 2)), "z0(00000000)");
  EXPECT_EQ(std::string(DebugLogLine(r.e, 3)), "305419896(0X12345678)");
  EXPECT_EQ(MonitorLine(r.e, kDebWin, 1), "[00000000001]  v:-1(0XFFFFFFFF)");
}

// A full log (1024 lines, or a store without room for the next text) starts
// over at line 0; closing the log discards it.
TEST(DebugLog, FullLogClearsAndClosingDiscards) {
  TestEngine t;
  Engine& e = t.e;
  for (int i = 0; i < 1024; ++i) DebugLogAppend(e, std::to_string(i).c_str());
  EXPECT_EQ(MonitorLineCount(e, kDebWin), 1024);
  EXPECT_EQ(std::string(DebugLogLine(e, 1023)), "1023");
  DebugLogAppend(e, "next");
  ASSERT_EQ(MonitorLineCount(e, kDebWin), 1);
  EXPECT_EQ(MonitorLine(e, kDebWin, 0), "[00000000000]  next");

  const std::string long_line(4095, 'x');  // 4096 bytes with its zero: 32 fill the store
  for (int i = 0; i < 31; ++i) DebugLogAppend(e, long_line.c_str());
  EXPECT_EQ(MonitorLineCount(e, kDebWin), 32);
  DebugLogAppend(e, long_line.c_str());
  EXPECT_EQ(MonitorLineCount(e, kDebWin), 1);

  CloseMonitor(e, kDebWin);
  EXPECT_EQ(MonitorLineCount(e, kDebWin), 0);
  EXPECT_EQ(std::string(DebugLogLine(e, 0)), "");
  DebugLogAppend(e, "again");
  EXPECT_TRUE(MonitorIsOpen(e, kDebWin));
  EXPECT_EQ(MonitorLine(e, kDebWin, 0), "[00000000000]  again");
}

TEST(DebugMonitors, RegWinColumns) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("")) << r.error;
  r.SetVar(10, 0x41424344);  // D, C, B, A from the low byte
  r.SetVar(12, -1);
  r.SetVar(15, 0x0a80207e);
  EXPECT_EQ(MonitorLine(r.e, kRegWin, 10), "[00000000010]  01094861636 (0X41424344) DCBA DCBA");
  EXPECT_EQ(MonitorLine(r.e, kRegWin, 12), "[00000000012]  -00000000001(0XFFFFFFFF) .... \xff\xff\xff\xff");
  EXPECT_EQ(MonitorLine(r.e, kRegWin, 15), "[00000000015]  00176169086 (0X0A80207E) ~ .. ~ \x80.");
  EXPECT_EQ(MonitorLine(r.e, kRegWin, 11), "[00000000011]  00000000000 (00000000)   .... ");
  // The string column reads up to 64 bytes and stops at the end of the table.
  const int64_t last = VarCount(r.e.script.vars) - 1;
  r.SetVar(last, 0x44434241);
  EXPECT_EQ(MonitorLine(r.e, kRegWin, static_cast<int32_t>(last)).substr(kRegStringColumn), "ABCD");
  EXPECT_EQ(MonitorLine(r.e, kRegWin, static_cast<int32_t>(last + 1)), "");
  for (int i = 20; i < 40; ++i) r.SetVar(i, 0x61616161);
  EXPECT_EQ(MonitorLine(r.e, kRegWin, 20).substr(kRegStringColumn), std::string(64, 'a'));
}

TEST(DebugMonitors, FileWinLabelsAndNames) {
  TestEngine t;
  Engine& e = t.e;
  std::snprintf(e.script.calls.current_script_name, kNameBuffer, "INIT.SO4");
  std::snprintf(e.media.load_wav_name, kNameBuffer, "SE\\A.WAV");
  std::snprintf(e.graphics.files.save_grph, kNameBuffer, "SHOT.BMP");
  ASSERT_EQ(MonitorLineCount(e, kFileWin), 31);
  EXPECT_EQ(MonitorLine(e, kFileWin, 0), "so4 file" + std::string(16, ' ') + ":INIT.SO4");
  EXPECT_EQ(MonitorLine(e, kFileWin, 20), "filename_load_wav" + std::string(7, ' ') + ":SE\\A.WAV");
  EXPECT_EQ(MonitorLine(e, kFileWin, 19), "filename_program_manager:");
  EXPECT_EQ(MonitorLine(e, kFileWin, 23), "filename_copy_file_meter1 :");
  EXPECT_EQ(MonitorLine(e, kFileWin, 29), "filename_save_grph" + std::string(6, ' ') + ":SHOT.BMP");
  EXPECT_EQ(MonitorLine(e, kFileWin, 30), "filename_lib" + std::string(12, ' ') + ":");
}

// A memory surface turned into a real window by a click keeps its place.
TEST(DebugMonitors, WinWinLinesAndTheClickToggle) {
  GfxEngine g(640, 480);
  Engine& e = g.e;
  ASSERT_TRUE(g.Make(5, 0, 40, 30, 100, 50, 8, 3));
  EXPECT_EQ(MonitorLine(e, kWinWin, 7), "007: --------------------");
  EXPECT_EQ(MonitorLine(e, kWinWin, 5), "005: size100, 50    type0 zorder3 color8  locate40,30");
  WinWinClick(e, 5);
  EXPECT_EQ(e.graphics.windows[5].type, 1u);
  EXPECT_EQ(MonitorLine(e, kWinWin, 5), "005: size100, 50    type1 zorder3 color8  locate40,30");
  WinWinClick(e, 5);
  EXPECT_EQ(e.graphics.windows[5].type, 0u);
  WinWinClick(e, 0);  // the main window and free records stay as they are
  WinWinClick(e, 7);
  EXPECT_EQ(e.graphics.windows[0].type, 1u);
  EXPECT_FALSE(WindowInUse(e, 7));
  EXPECT_EQ(MonitorLineCount(e, kWinWin), 261);
}

// Shift + D, F, R, W during a page wait open each monitor, and close it
// when pressed again; every change is in the log.
TEST(DebugMonitors, HotKeysToggleEachMonitor) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("do\nloop 1\n")) << r.error;
  Engine& e = r.e;
  InstallEngineHooks(e);
  EXPECT_TRUE(PushMode(e, RunModeId::kPageWait));
  HostEvent shift;
  shift.kind = HostEventKind::kKeyDown;
  shift.code = kVkShift;
  r.host.InjectEvent(shift);
  const struct {
    int vk;
    MonitorId id;
    const char* name;
  } keys[] = {{'D', kDebWin, "DebWin"}, {'F', kFileWin, "FileWin"}, {'R', kRegWin, "RegWin"}, {'W', kWinWin, "WinWin"}};
  for (const auto& k : keys) {
    KeyDown(e, k.vk);
    EXPECT_TRUE(MonitorIsOpen(e, k.id)) << k.name;
    EXPECT_EQ(e.log.last, std::string("debug: ") + k.name + " opened");
  }
  for (const auto& k : keys) {
    KeyDown(e, k.vk);
    EXPECT_FALSE(MonitorIsOpen(e, k.id)) << k.name;
    EXPECT_EQ(e.log.last, std::string("debug: ") + k.name + " closed");
  }
  EXPECT_EQ(RunMode(e), RunModeId::kPageWait);
}

// A click left of the character column edits the value, at or right of it
// the string from that variable on; the dialog is 119 with the engine's
// texts, and a release wait follows it.
TEST(DebugMonitors, RegWinEditsThroughTheTextInput) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("")) << r.error;
  Engine& e = r.e;
  RegisterRunModes(e);
  r.host.QueueAnswer(Answer("ok+text=-123"));
  RegWinClick(e, 30, 15);
  EXPECT_EQ(r.Var(30), -123);
  ASSERT_EQ(r.host.dialogs.size(), 1u);
  EXPECT_EQ(r.host.dialogs[0].resource, 119);
  EXPECT_EQ(r.host.dialogs[0].caption, "レジスターの値をセットして下さい");
  EXPECT_EQ(Cp932ToUtf8(r.host.dialogs[0].controls[0].text), "reg:00000000030の設定");
  EXPECT_EQ(r.host.dialogs[0].controls[1].max_bytes, 512u);
  EXPECT_EQ(RunMode(e), RunModeId::kBoxRelease);
  ASSERT_TRUE(PopMode(e));

  r.host.QueueAnswer(Answer("ok+text=99999999999"));
  RegWinClick(e, 31, 0);
  EXPECT_EQ(r.Var(31), INT32_MAX);
  ASSERT_TRUE(PopMode(e));

  r.SetVar(40, 7);
  r.host.QueueAnswer(Answer("cancel+text=5"));
  RegWinClick(e, 40, 0);
  EXPECT_EQ(r.Var(40), 7);
  ASSERT_TRUE(PopMode(e));

  r.host.QueueAnswer(Answer("ok+text=DCBA"));
  RegWinClick(e, 50, 45);
  EXPECT_EQ(r.Var(50), 0x41424344);
  EXPECT_EQ(r.Var(51), 0);
  EXPECT_EQ(r.host.dialogs.back().caption, "レジスターの文字列をセットして下さい");
  EXPECT_EQ(Cp932ToUtf8(r.host.dialogs.back().controls[0].text), "文字列:00000000050の設定");
  ASSERT_TRUE(PopMode(e));

  // At the last variable only three bytes and the zero fit; a double-byte
  // character is not split.
  const int64_t last = VarCount(e.script.vars) - 1;
  r.SetVar(last - 1, 0x11111111);
  r.host.QueueAnswer(Answer("ok+text=abcdef"));
  RegWinClick(e, last, 40);
  EXPECT_EQ(r.Var(last), 0x00636261);
  EXPECT_EQ(r.Var(last - 1), 0x11111111);
  ASSERT_TRUE(PopMode(e));
  r.host.QueueAnswer(Answer("ok+text=aあい"));
  RegWinClick(e, last, 40);
  EXPECT_EQ(r.Var(last), 0x00a08261);
  ASSERT_TRUE(PopMode(e));
  EXPECT_EQ(r.host.dialogs.size(), 6u);
}

TEST(DebugMonitors, KeysScrollAndTheOwnLetterCloses) {
  ScriptRun r;
  ASSERT_TRUE(r.Load("")) << r.error;
  Engine& e = r.e;
  OpenMonitor(e, kRegWin);
  MonitorView& m = e.debug.view[kRegWin];
  EXPECT_TRUE(MonitorKeys(e, kRegWin, kVkNext));
  EXPECT_EQ(m.top, 8);
  MonitorKeys(e, kRegWin, kVkUp);
  EXPECT_EQ(m.top, 7);
  MonitorKeys(e, kRegWin, kVkEnd);
  EXPECT_EQ(m.top, MonitorLineCount(e, kRegWin) - 1);
  MonitorKeys(e, kRegWin, kVkHome);
  MonitorKeys(e, kRegWin, kVkPrior);
  EXPECT_EQ(m.top, 0);
  MonitorKeys(e, kRegWin, kVkRight);
  EXPECT_EQ(m.left, 8);
  EXPECT_FALSE(MonitorKeys(e, kRegWin, 'D'));
  EXPECT_TRUE(MonitorKeys(e, kRegWin, 'R'));
  EXPECT_FALSE(MonitorIsOpen(e, kRegWin));

  OpenMonitor(e, kWinWin);
  std::snprintf(e.debug.view[kWinWin].filter, kMonitorFilterBytes, "00");
  EXPECT_EQ(FilteredLines(e, kWinWin).size(), 12u);  // 000-009, 100 and 200
}

}  // namespace
