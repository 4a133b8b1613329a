// A fresh SDL host per test under the dummy video driver, and helpers that
// inject SDL events the way a window system would deliver them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/logger.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_host_impl.h"

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.stderr_level = LogLevel::kOff;
    owned = CreateSdlHost(&log);
    if (!owned) GTEST_SKIP() << "no SDL video driver";
    host = static_cast<SdlHost*>(owned.get());
    host->unattended_boxes = false;  // answered by injected keys and clicks
  }
  void TearDown() override { owned.reset(); }

  bool OpenWindow(int w = 640, int h = 480) {
    if (!host->CreateMainWindow("test", w, h)) return false;
    host->ShowMainWindow();
    return true;
  }
  Uint32 WindowId() const { return host->main_window() ? SDL_GetWindowID(host->main_window()) : 0; }

  void PushKey(SDL_Scancode sc, bool down = true, bool repeat = false, Uint16 mod = 0) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = WindowId();
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
  }
  void PushWindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = WindowId();
    ev.window.event = what;
    ev.window.data1 = data1;
    ev.window.data2 = data2;
    SDL_PushEvent(&ev);
  }

  Logger log;
  std::unique_ptr<Host> owned;
  SdlHost* host = nullptr;
};

// A loop client made of a function.
class FnClient : public HostClient {
 public:
  explicit FnClient(std::function<void(const HostEvent&)> fn) : fn_(std::move(fn)) {}
  void HandleEvent(const HostEvent& event) override { fn_(event); }

 private:
  std::function<void(const HostEvent&)> fn_;
};
