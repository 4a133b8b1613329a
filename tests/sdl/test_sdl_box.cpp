#include <SDL.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sdl/sdl_fixture.h"

// Keys pressed before the box are what answers it: Return takes the focused
// (first) button, Escape the one that backs out, arrows and Tab move the
// focus, letters press their button.
TEST_F(SdlHostTest, BoxIsAnsweredByKeys) {
  ASSERT_TRUE(OpenWindow());
  struct Case {
    int type;
    std::vector<SDL_Scancode> keys;
    int answer;
  };
  const Case cases[] = {
      {kBoxOkCancel | kBoxIconWarning, {SDL_SCANCODE_RETURN}, kIdOk},
      {kBoxOkCancel, {SDL_SCANCODE_ESCAPE}, kIdCancel},
      {kBoxOk | kBoxIconInfo, {SDL_SCANCODE_ESCAPE}, kIdOk},
      {kBoxYesNo | kBoxIconQuestion, {SDL_SCANCODE_ESCAPE}, kIdNo},
      {kBoxAbortRetryIgnore | kBoxIconError, {SDL_SCANCODE_ESCAPE}, kIdAbort},
      {kBoxYesNoCancel, {SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN}, kIdNo},
      {kBoxYesNoCancel, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RETURN}, kIdCancel},
      {kBoxRetryCancel, {SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN}, kIdCancel},
      {kBoxYesNo, {SDL_SCANCODE_N}, kIdNo},
      {kBoxAbortRetryIgnore, {SDL_SCANCODE_I}, kIdIgnore},
  };
  for (const Case& c : cases) {
    for (SDL_Scancode k : c.keys) PushKey(k);
    EXPECT_EQ(host->MessageBox(Utf8ToCp932("ファイルが見つかりません"), Utf8ToCp932("ゲーム"), c.type), c.answer)
        << "type " << c.type;
  }
}

TEST_F(SdlHostTest, HeldKeyDoesNotAnswerAndTheBoxIsLogged) {
  ASSERT_TRUE(OpenWindow());
  PushKey(SDL_SCANCODE_RETURN, true, true);  // auto-repeat of a key held before
  PushKey(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(host->MessageBox(Utf8ToCp932("未定義命令です (INIT.SO4)"), Utf8ToCp932("テスト"),
                             kBoxRetryCancel | kBoxIconWarning),
            kIdCancel);
  EXPECT_NE(log.last.find("caption \"テスト\""), std::string::npos) << log.last;
  EXPECT_NE(log.last.find("text \"未定義命令です (INIT.SO4)\""), std::string::npos) << log.last;
  EXPECT_NE(log.last.find("buttons Retry/Cancel answer cancel"), std::string::npos) << log.last;
}

// During a box the engine's ticks keep reaching the running loop's client;
// here one of those ticks presses Return.
TEST_F(SdlHostTest, TicksKeepArrivingDuringABoxAndOneAnswersIt) {
  ASSERT_TRUE(OpenWindow());
  std::vector<uint8_t> bits(640 * 480, 7);
  host->Present(SurfaceView{bits.data(), 640, 480, 640, 8, nullptr});
  ASSERT_TRUE(host->SetTimer(100, 4));
  int in_box = 0, ticks_in_box = 0, answer = 0;
  FnClient client([&](const HostEvent& e) {
    if (e.kind != HostEventKind::kTimer) return;
    if (in_box) {
      if (++ticks_in_box == 3) PushKey(SDL_SCANCODE_RETURN);
      return;
    }
    in_box = 1;
    answer = host->MessageBox(Utf8ToCp932("セーブしますか？"), Utf8ToCp932("ゲーム"), kBoxYesNo | kBoxIconQuestion);
    in_box = 0;
    host->PostQuit(answer);
  });
  EXPECT_EQ(host->RunMessageLoop(client), kIdYes);
  EXPECT_EQ(answer, kIdYes);
  EXPECT_GE(ticks_in_box, 3);
}

// Without a main window the box brings a small window of its own, which
// goes with the box.
TEST_F(SdlHostTest, BoxWithoutMainWindowUsesAWindowOfItsOwn) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&key);
  EXPECT_EQ(host->MessageBox(Utf8ToCp932("初期化に失敗しました"), Utf8ToCp932("ゲーム"), kBoxOk | kBoxIconWarning),
            kIdOk);
  EXPECT_FALSE(host->HasMainWindow());
  // The box window is gone: a second box still works.
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&key);
  EXPECT_EQ(host->MessageBox("text", "caption", kBoxOkCancel), kIdCancel);
  EXPECT_EQ(host->box_answers(), (std::vector<int>{kIdOk, kIdCancel}));
}

// A click on a button answers the box: press and release on "キャンセル",
// sent by a tick once the box has been laid out.
TEST_F(SdlHostTest, BoxButtonsAnswerClicks) {
  ASSERT_TRUE(OpenWindow());
  ASSERT_TRUE(host->SetTimer(100, 4));
  bool in_box = false, clicked = false;
  int waited = 0;
  std::vector<SDL_Rect> seen;
  FnClient client([&](const HostEvent& e) {
    if (e.kind != HostEventKind::kTimer) return;
    if (in_box) {
      // A click that never lands must fail the test, not hang it.
      if (++waited == 1000) PushKey(SDL_SCANCODE_RETURN);
      // The layout takes a few frames to settle: click once it holds still.
      std::vector<SDL_Rect> buttons = host->box_buttons();
      auto same = [](const std::vector<SDL_Rect>& a, const std::vector<SDL_Rect>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
          if (!SDL_RectEquals(&a[i], &b[i])) return false;
        return true;
      };
      bool settled = buttons.size() == 2 && same(buttons, seen);
      seen = buttons;
      if (clicked || !settled) return;
      clicked = true;
      SDL_Event ev{};
      ev.button.windowID = WindowId();
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = buttons[1].x + buttons[1].w / 2;
      ev.button.y = buttons[1].y + buttons[1].h / 2;
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = WindowId();
      ev.motion.x = ev.button.x;
      ev.motion.y = ev.button.y;
      SDL_Event move = ev;
      SDL_PushEvent(&move);
      ev = SDL_Event{};
      ev.button.windowID = WindowId();
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = move.motion.x;
      ev.button.y = move.motion.y;
      ev.type = SDL_MOUSEBUTTONDOWN;
      SDL_PushEvent(&ev);
      ev.type = SDL_MOUSEBUTTONUP;
      SDL_PushEvent(&ev);
      return;
    }
    in_box = true;
    host->PostQuit(host->MessageBox(Utf8ToCp932("続けますか"), Utf8ToCp932("ゲーム"), kBoxOkCancel));
    in_box = false;
  });
  EXPECT_EQ(host->RunMessageLoop(client), kIdCancel);
  EXPECT_TRUE(clicked);
}
