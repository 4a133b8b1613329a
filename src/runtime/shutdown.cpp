#include "runtime/shutdown.h"

#include "platform/host.h"
#include "runtime/engine.h"

void Shutdown(Engine& e) {
  if (e.runtime.shutdown_count++ > 0) return;
  e.host->KillTimer(100);
  e.script.vars.table.clear();
  e.script.vars.table.shrink_to_fit();
}
