// grph_lib (0x0d1), the graphics library: a sub-command byte after the
// header selects the member. A number without a member does nothing and the
// rest of the instruction is skipped. The tone, blend and mask members join
// as their operations arrive.
#include <cstring>
#include <span>

#include "runtime/engine.h"
#include "script/command_info.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/plugins.h"

namespace {

// _load_plugins (36): the plug-in table, built anew from the game folder.
Flow CmdLoadPlugins(Engine& e) {
  LoadPlugins(e);
  SkipRestOfInstruction(e);
  return Flow::kNext;
}

struct SubCommandBinding {
  const char* name;
  CommandHandler handler;
};

constexpr SubCommandBinding kGrphLibSubCommands[] = {
    {"_load_plugins", CmdLoadPlugins},
};

Flow CmdGrphLib(Engine& e) {
  StepHeader(e);
  const int sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  if (const CommandInfo* c = FindCommand(e.script.exec.opcode, sub))
    for (const SubCommandBinding& row : kGrphLibSubCommands)
      if (std::strcmp(row.name, c->name) == 0) return row.handler(e);
  SkipRestOfInstruction(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {{"grph_lib", CmdGrphLib}};

}  // namespace

std::span<const CommandBinding> GrphLibCommandBindings() { return kBindings; }
