#include "runtime/main_window.h"

#include "runtime/engine.h"
#include "runtime/engine_step.h"
#include "runtime/shutdown.h"

constexpr int kEngineTimerId = 100;

void MainWndProc(Engine& e, const HostEvent& event) {
  switch (event.kind) {
    case HostEventKind::kDestroy:
      Shutdown(e);
      e.host->PostQuit(0);
      break;
    case HostEventKind::kTimer:
      if (event.code == kEngineTimerId) EngineStep(e);
      break;
    default:
      break;
  }
}
