#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/text_codec.h"
#include "sdl/sdl_fixture.h"

namespace {

void PushText(const char* utf8) {
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  std::strncpy(ev.text.text, utf8, sizeof ev.text.text - 1);
  SDL_PushEvent(&ev);
}

}  // namespace

// A dialog over the game picture: typed text reaches its edit field, held
// to the byte limit in the game's code page, and Return is OK; the engine's
// ticks keep arriving meanwhile.
TEST_F(SdlHostTest, DialogTakesTypedTextAndReturn) {
  ASSERT_TRUE(OpenWindow());
  ASSERT_TRUE(host->SetTimer(100, 4));
  DialogSpec spec;
  spec.resource = 119;
  spec.caption = Utf8ToCp932("名前");
  DialogControl prompt;
  prompt.text = Utf8ToCp932("名前を入れて下さい");
  DialogControl edit;
  edit.kind = DialogControlKind::kEdit;
  edit.max_bytes = 5;
  spec.controls = {prompt, edit};
  int changes = 0;
  spec.on_change = [&](DialogSpec&, size_t) { ++changes; };
  int ticks = 0, answer = 0;
  bool in_dialog = false;
  FnClient client([&](const HostEvent& e) {
    if (e.kind != HostEventKind::kTimer) return;
    if (in_dialog) {
      ++ticks;
      if (ticks == 5) PushText("ab山田");
      if (ticks == 10) PushKey(SDL_SCANCODE_RETURN);
      return;
    }
    in_dialog = true;
    answer = host->Dialog(spec);
    in_dialog = false;
    host->PostQuit(0);
  });
  host->RunMessageLoop(client);
  EXPECT_EQ(answer, kIdOk);
  EXPECT_GE(ticks, 10);
  EXPECT_EQ(spec.controls[1].text, Utf8ToCp932("ab山"));
  EXPECT_GT(changes, 0);
  EXPECT_NE(log.last.find("dialog 119: caption \"名前\" answer ok"), std::string::npos) << log.last;
}

// The menu bar sits above the picture and leaves the client size alone;
// Alt with a mnemonic opens its menu, and a click on an item queues its
// command while the engine's ticks go on.
TEST_F(SdlHostTest, MenuBarOpensWithItsMnemonicAndAClickSendsTheCommand) {
  ASSERT_TRUE(OpenWindow());
  HostMenuTree tree;
  tree.menus.resize(2);
  tree.menus[0].push_back(HostMenuItem{kMenuPopup, 0, 1, "&Game"});
  tree.menus[1].push_back(HostMenuItem{0, 101, -1, "&Restart\tCtrl+R"});
  tree.menus[1].push_back(HostMenuItem{kMenuGrayed, 102, -1, "Greyed"});
  host->SetMenuBar(tree);
  int cw = 0, ch = 0, ww = 0, wh = 0;
  host->GetClientSize(&cw, &ch);
  SDL_GetWindowSize(host->main_window(), &ww, &wh);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 480);
  EXPECT_EQ(wh, 480 + host->BarHeight());
  EXPECT_GT(host->BarHeight(), 0);
  EXPECT_EQ(host->PictureInWindow().y, host->BarHeight());

  ASSERT_TRUE(host->SetTimer(100, 4));
  int ticks = 0, command = 0;
  bool clicked = false;
  FnClient client([&](const HostEvent& e) {
    if (e.kind == HostEventKind::kCommand) {
      command = e.code;
      host->PostQuit(0);
      return;
    }
    if (e.kind != HostEventKind::kTimer) return;
    ++ticks;
    if (ticks == 2) PushKey(SDL_SCANCODE_G, true, false, KMOD_LALT);
    if (ticks > 400) host->PostQuit(0);
    if (clicked) return;
    for (const auto& [id, r] : host->menu_items()) {
      if (id != 101) continue;
      for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
          ev.motion.windowID = WindowId();
          ev.motion.x = r.x + r.w / 2;
          ev.motion.y = r.y + r.h / 2;
        } else {
          ev.button.windowID = WindowId();
          ev.button.button = SDL_BUTTON_LEFT;
          ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
          ev.button.x = r.x + r.w / 2;
          ev.button.y = r.y + r.h / 2;
        }
        SDL_PushEvent(&ev);
      }
      clicked = true;
    }
  });
  host->RunMessageLoop(client);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(command, 101);
}
