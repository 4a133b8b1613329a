// open_archive and close_archive.
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/operands.h"
#include "storage/archive.h"
#include "storage/storage_state.h"

namespace {

Flow CmdOpenArchive(Engine& e) {
  StepHeader(e);
  char data[kNameBuffer], list[kNameBuffer], tag[kNameBuffer];
  const char* d = ReadStrOperand(e);
  const char* l = ReadStrOperand(e);
  const char* t = HasMoreOperands(e) ? ReadStrOperand(e) : nullptr;
  // One check covers all the operand reads above; after a fault the pointers must not be expanded.
  if (e.script.exec.fault) return Flow::kStop;
  ExpandString(e, data, sizeof(data), d, kExpandFileName);
  ExpandString(e, list, sizeof(list), l, kExpandFileName);
  if (t) ExpandString(e, tag, sizeof(tag), t, kExpandFileName);
  // With ask true a missing list or tag file brings up the box instead of passing quietly, so 1
  // means the archive is open and 0 comes only after Cancel, which ends the program.
  if (!OpenArchive(e, data, list, t ? tag : nullptr, true)) {
    FatalStop(e);
    return Flow::kStop;
  }
  return Flow::kNext;
}

Flow CmdCloseArchive(Engine& e) {
  StepHeader(e);
  CloseArchive(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"open_archive", CmdOpenArchive},
    {"close_archive", CmdCloseArchive},
};

}  // namespace

std::span<const CommandBinding> ArchiveCommandBindings() { return kBindings; }
