// The player's engine in a real (dummy-driver) SDL window: the caption, a
// key press through SDL to the key event, and the idle cost of a wait.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>

#include "platform/logger.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_host_impl.h"
#include "runtime/engine.h"
#include "runtime/main_window.h"
#include "runtime/settings.h"
#include "runtime/shutdown.h"
#include "runtime/startup.h"
#include "test_player_game.h"

namespace {

// Passes events to the main window and lets the test act on each engine step.
class StepClient : public HostClient {
 public:
  StepClient(Engine& e, std::function<void(uint64_t)> on_step) : e_(e), on_step_(std::move(on_step)) {}
  void HandleEvent(const HostEvent& ev) override {
    MainWndProc(e_, ev);
    if (ev.kind == HostEventKind::kTimer) on_step_(++steps_);
  }

 private:
  Engine& e_;
  std::function<void(uint64_t)> on_step_;
  uint64_t steps_ = 0;
};

struct SdlGame {
  TestGame g;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>();
  Engine& e = *owned;
  std::unique_ptr<Host> host;

  bool Open(const std::string& script) {
    g.Cfg(TestGame::CfgLines("SDL Game"));
    if (!g.Script("INIT.SO4", script)) return false;
    std::string why;
    if (!LocateGame(g.dir, "", &e.runtime.game, &why)) return false;
    e.storage.game_dir = e.storage.save_dir = g.dir;
    e.log.stderr_level = LogLevel::kOff;
    host = CreateSdlHost(&e.log);
    if (host) e.host = host->Services();
    return host != nullptr;
  }
  SDL_Window* Window() const { return static_cast<SdlHost*>(host.get())->main_window(); }
};

TEST(PlayerSdl, CaptionAndAKeyPressReachTheKeyEvent) {
  SdlGame s;
  if (!s.Open(R"(
      key_event @k
      set_key_filter 13, 1
      do
      loop 1
    k:
      get_key v[1], v[2]
      label v[3] = v[3] + 1
      return_event
  )"))
    GTEST_SKIP() << "no SDL video driver";
  std::string title;
  StepClient client(s.e, [&](uint64_t step) {
    if (step == 3) {
      title = SDL_GetWindowTitle(s.Window());
      SDL_Event ev{};
      ev.type = SDL_KEYDOWN;
      ev.key.windowID = SDL_GetWindowID(s.Window());
      ev.key.state = SDL_PRESSED;
      ev.key.keysym.scancode = SDL_SCANCODE_RETURN;
      ev.key.keysym.sym = SDLK_RETURN;
      SDL_PushEvent(&ev);
    }
    if (step == 10) s.e.host.events->PostQuit(7);
  });
  EXPECT_EQ(WinMain(s.e, client), 7);
  EXPECT_EQ(title, "SDL Game");
  EXPECT_EQ(s.e.script.vars.table[1], 13);
  EXPECT_EQ(s.e.script.vars.table[2], 1);
  EXPECT_EQ(s.e.script.vars.table[3], 1);
  Shutdown(s.e);
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A measurement, not a limit: the share of one processor a game waiting in
// run mode 4 uses, recorded in the test's output.
TEST(PlayerSdl, IdleCostOfATimedWait) {
  SdlGame s;
  if (!s.Open("label v[1] = 1\ndo\nloop 1\n")) GTEST_SKIP() << "no SDL video driver";
  double cpu0 = 0;
  uint32_t ms0 = 0;
  double share = -1;
  StepClient client(s.e, [&](uint64_t step) {
    if (step == 2) {
      s.e.runtime.wait_deadline = s.e.host.events->TimeMs() + 600000;
      EXPECT_TRUE(PushMode(s.e, RunModeId::kTimedWait));
    }
    if (step == 5) {
      cpu0 = CpuSeconds();
      ms0 = s.e.host.events->TimeMs();
    }
    if (step == 130) {
      double wall = (s.e.host.events->TimeMs() - ms0) / 1000.0;
      share = wall > 0 ? (CpuSeconds() - cpu0) / wall : -1;
      s.e.host.events->PostQuit(0);
    }
  });
  EXPECT_EQ(WinMain(s.e, client), 0);
  EXPECT_EQ(RunMode(s.e), RunModeId::kTimedWait);  // still waiting: only ticks ran
  RecordProperty("idle_cpu_percent", std::to_string(share * 100));
  std::printf("idle CPU in run mode 4: %.2f %% of one processor\n", share * 100);
  Shutdown(s.e);
}

}  // namespace
