#include "script/fault.h"

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

Flow ScriptFault(Engine& e, const char* text) { return ScriptFault2(e, "", text); }

Flow ScriptFault2(Engine& e, const char* name, const char* text) {
  // One box per instruction: later checks of the same instruction fail quietly.
  if (!e.script.exec.fault) {
    e.script.exec.fault = true;
    ErrorBox2(e, name, text, kBoxOk | kBoxIconWarning);
    FatalStop(e);
  }
  return Flow::kStop;
}

bool Faulted(const Engine& e) { return e.script.exec.fault; }
