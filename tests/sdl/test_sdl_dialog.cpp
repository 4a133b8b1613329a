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
