// The engine on the SDL host: an error box inside an engine step halts the
// engine while ticks keep coming, and a fatal stop ends the loop in order.
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/main_window.h"
#include "runtime/mode_stack.h"
#include "sdl/sdl_fixture.h"

TEST_F(SdlHostTest, ErrorBoxHaltsTheEngineAndFatalStopEndsTheLoop) {
  auto owned_engine = std::make_unique<Engine>();
  Engine& e = *owned_engine;
  e.host = host->Services();
  e.log.stderr_level = LogLevel::kOff;
  e.runtime.settings.caption = Utf8ToCp932("ゲーム");
  std::strcpy(e.script.calls.current_script_name, "INIT.SO4");
  ASSERT_TRUE(host->CreateMainWindow(e.runtime.settings.caption, 640, 480));
  host->ShowMainWindow();
  ASSERT_TRUE(host->SetTimer(100, 4));
  ResetModes(e);
  // A command that cannot find its file and is told to give up.
  SetRunModeHandler(e, RunModeId::kExecute, [](Engine& en) {
    if (ErrorBox(en, "ファイルが見つかりません", kBoxRetryCancel | kBoxIconWarning) == kIdRetry) return Flow::kNext;
    FatalStop(en);
    return Flow::kYield;
  });

  MainWindowClient engine_client(e);
  int ticks_in_box = 0, wrong_mode = 0;
  FnClient client([&](const HostEvent& ev) {
    if (ev.kind == HostEventKind::kTimer && e.runtime.modes.top > 0) {
      if (RunMode(e) != RunModeId::kHalt) ++wrong_mode;
      if (++ticks_in_box == 3) PushKey(SDL_SCANCODE_ESCAPE);
    }
    engine_client.HandleEvent(ev);
  });
  EXPECT_EQ(host->RunMessageLoop(client), 0);
  EXPECT_GE(ticks_in_box, 3);
  EXPECT_EQ(wrong_mode, 0);
  EXPECT_EQ(RunMode(e), RunModeId::kExecute);
  EXPECT_EQ(e.runtime.stopping, 1);
  EXPECT_EQ(e.runtime.shutdown_count, 1);
  EXPECT_EQ(host->main_window(), nullptr);
  EXPECT_EQ(host->box_answers(), (std::vector<int>{kIdCancel}));
  EXPECT_NE(log.last.find("text \"ファイルが見つかりません (INIT.SO4)\""), std::string::npos) << log.last;
}
