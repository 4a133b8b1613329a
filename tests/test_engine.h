// A fresh engine on the headless host, for tests.
#pragma once

#include <memory>

#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/main_window.h"

struct TestEngine {
  HeadlessHost host;
  std::unique_ptr<Engine> owned = std::make_unique<Engine>();
  Engine& e = *owned;
  MainWindowClient client{e};

  TestEngine() {
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    host.log = &e.log;
  }
};
