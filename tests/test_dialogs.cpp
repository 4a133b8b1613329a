#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_answer.h"
#include "platform/text_codec.h"
#include "runtime/mode_stack.h"
#include "test_engine.h"
#include "text/dialogs.h"

namespace {

TEST(AnswerList, ButtonsAndFields) {
  std::vector<HeadlessAnswer> a;
  std::string error;
  ASSERT_TRUE(
      ParseAnswerList("retry,OK+text=C:\\GAME\\+item2=3,cancel+slider3=500+check=1,ok+text=a%2Cb%2B%25", &a, &error))
      << error;
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].button, kIdRetry);
  EXPECT_TRUE(a[0].fields.empty());
  ASSERT_EQ(a[1].fields.size(), 2u);
  EXPECT_EQ(a[1].fields[0].kind, DialogControlKind::kEdit);
  EXPECT_EQ(a[1].fields[0].value, "C:\\GAME\\");
  EXPECT_EQ(a[1].fields[1].kind, DialogControlKind::kCombo);
  EXPECT_EQ(a[1].fields[1].nth, 2);
  EXPECT_EQ(a[2].button, kIdCancel);
  EXPECT_EQ(a[2].fields[0].kind, DialogControlKind::kSlider);
  EXPECT_EQ(a[2].fields[0].nth, 3);
  EXPECT_EQ(a[2].fields[1].kind, DialogControlKind::kCheck);
  EXPECT_EQ(a[3].fields[0].value, "a,b+%");

  for (const char* bad : {"maybe", "ok+colour=1", "ok+text", "ok+item=x", "ok+text=%4", "ok+slider0=1"}) {
    std::vector<HeadlessAnswer> out;
    EXPECT_FALSE(ParseAnswerList(bad, &out, &error)) << bad;
  }
  std::vector<HeadlessAnswer> none;
  EXPECT_TRUE(ParseAnswerList("", &none, &error));
  EXPECT_TRUE(none.empty());
}

TEST(FitBytes, NeverEndsInsideACharacter) {
  const std::string five = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";  // five double-byte kana
  EXPECT_EQ(Cp932FitBytes(five, 9), 8u);
  EXPECT_EQ(Cp932FitBytes(five, 10), 10u);
  EXPECT_EQ(Cp932FitBytes("a\x82\xa0", 2), 1u);
  // A trail byte that looks like a lead is not taken for one.
  EXPECT_EQ(Cp932FitBytes("\x82\x82"
                          "b",
                          3),
            3u);
  EXPECT_EQ(Cp932FitBytes("abc", 0), 0u);
}

DialogSpec ThreeControls() {
  DialogSpec spec;
  spec.resource = 148;
  spec.caption = "vol";
  DialogControl edit;
  edit.kind = DialogControlKind::kEdit;
  edit.max_bytes = 4;
  DialogControl combo;
  combo.kind = DialogControlKind::kCombo;
  combo.items = {"a", "b"};
  DialogControl slider;
  slider.kind = DialogControlKind::kSlider;
  slider.min = 0;
  slider.max = 1000;
  spec.controls = {edit, combo, slider};
  return spec;
}

// Answers go into the controls as a player would put them, each change seen
// as it happens; what a control cannot take is logged and left alone.
TEST(HeadlessDialog, AnswersFillTheControlsLive) {
  TestEngine t;
  std::vector<HeadlessAnswer> answers;
  std::string error;
  ASSERT_TRUE(ParseAnswerList("ok+text=あいう+item=1+slider=5000+item=7+check=1,yes", &answers, &error)) << error;
  for (const HeadlessAnswer& a : answers) t.host.QueueAnswer(a);
  DialogSpec spec = ThreeControls();
  std::vector<size_t> seen;
  spec.on_change = [&](DialogSpec&, size_t i) { seen.push_back(i); };
  EXPECT_EQ(t.host.Dialog(spec), kIdOk);
  EXPECT_EQ(spec.controls[0].text, Utf8ToCp932("あい"));  // 4 bytes at most
  EXPECT_EQ(spec.controls[1].value, 1);
  EXPECT_EQ(spec.controls[2].value, 1000);
  EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2}));
  ASSERT_EQ(t.host.dialogs.size(), 1u);
  EXPECT_EQ(t.host.dialogs[0].resource, 148);
  EXPECT_NE(t.e.log.last.find("dialog 148: caption \"vol\" text \"あい\" item 1 slider 1000 answer ok"),
            std::string::npos)
      << t.e.log.last;

  // "yes" is no button of a dialog: Cancel; and without answers, Cancel.
  DialogSpec second = ThreeControls();
  EXPECT_EQ(t.host.Dialog(second), kIdCancel);
  EXPECT_EQ(t.host.Dialog(second), kIdCancel);
  EXPECT_NE(t.e.log.last.find("(default)"), std::string::npos);
}

// The engine's input: halted while open, the text held to its limit on a
// character boundary, each edit passed on.
TEST(InputDialog, EditsTheTextAndHaltsTheEngine) {
  TestEngine t;
  ResetModes(t.e);
  HeadlessAnswer a{kIdOk, {{DialogControlKind::kEdit, 1, "かきくけこ"}}};
  t.host.QueueAnswer(a);
  RunModeId during = RunModeId::kExecute;
  std::string text = "old", followed;
  TextInputTexts texts{Utf8ToCp932("名前"), Utf8ToCp932("名前を入れて下さい"), "", ""};
  bool ok = InputTextDialog(t.e, texts, &text, 9, [&](const std::string& s) {
    followed = s;
    during = RunMode(t.e);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, Utf8ToCp932("かきくけ"));
  EXPECT_EQ(followed, text);
  EXPECT_EQ(during, RunModeId::kHalt);
  EXPECT_EQ(RunMode(t.e), RunModeId::kExecute);
  ASSERT_EQ(t.host.dialogs.size(), 1u);
  EXPECT_EQ(t.host.dialogs[0].resource, kDialogTextInput);
  EXPECT_EQ(t.host.dialogs[0].caption, "名前");
  EXPECT_EQ(t.host.dialogs[0].controls[0].text, Utf8ToCp932("名前を入れて下さい"));

  // Cancel keeps what was typed; the flag tells the two apart.
  t.host.QueueAnswer(HeadlessAnswer{kIdCancel, {{DialogControlKind::kEdit, 1, "x"}}});
  EXPECT_FALSE(InputTextDialog(t.e, texts, &text, 9));
  EXPECT_EQ(text, "x");
}

}  // namespace
