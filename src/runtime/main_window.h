// The main window procedure: host events turned into engine work.
#pragma once

#include "platform/host.h"

struct Engine;

void MainWndProc(Engine& e, const HostEvent& event);

// Adapts the engine to the host's message loop.
class MainWindowClient : public HostClient {
 public:
  explicit MainWindowClient(Engine& e) : engine_(e) {}
  void HandleEvent(const HostEvent& event) override { MainWndProc(engine_, event); }

 private:
  Engine& engine_;
};
