/*
 * Connects script opcodes to C++ handlers. Each group in kGroups supplies a function that returns
 * rows of a name and a handler; BindCommands resolves the name to an opcode through the command
 * names table and stores the handler at that index. InitCommandTable does this for the engine's
 * table and logs the rows that were left out. A slot without a binding holds UndefinedCommand
 * rather than null, so an entry can be called without a check.
 */
#include "script/command_table.h"

#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_info.h"
#include "script/instruction_where.h"
#include "text/text_commands.h"

namespace {

// A new bind table has to be listed here before InitCommandTable can bind its commands. The order
// matters only when two rows resolve to the same opcode: the earlier group keeps it.
constexpr CommandGroup kGroups[] = {
    {"exec", ExecCommandBindings},
    {"flow", FlowCommandBindings},
    {"jumps", JumpCommandBindings},
    {"var arithmetic", VarArithmeticBindings},
    {"var arrays", VarArrayBindings},
    {"var bytes", VarByteBindings},
    {"var random", VarRandomBindings},
    {"var chars", VarCharBindings},
    {"var strings", VarStringBindings},
    {"calls", CallCommandBindings},
    {"events", EventCommandBindings},
    {"general", GeneralCommandBindings},
    {"general window", GeneralWindowCommandBindings},
    {"general system", GeneralSystemCommandBindings},
    {"hot areas", HotAreaCommandBindings},
    {"archive", ArchiveCommandBindings},
    {"save", SaveCommandBindings},
    {"file_time", FileTimeCommandBindings},
    {"copies", CopyCommandBindings},
    {"processes", ProcessCommandBindings},
    {"directories", DirCommandBindings},
    {"shell", ShellCommandBindings},
    {"drives", DriveCommandBindings},
    {"system status", SystemStatusCommandBindings},
    {"system libraries", SystemLibCommandBindings},
    {"window", WindowCommandBindings},
    {"palette", PaletteCommandBindings},
    {"blit", BlitCommandBindings},
    {"pictures", PictureCommandBindings},
    {"sprites", SpriteCommandBindings},
    {"animation", AnimeCommandBindings},
    {"icon_lib", IconCommandBindings},
    {"grph_lib", GrphLibCommandBindings},
    {"graphics files", GraphicsFileCommandBindings},
    {"effects", EffectCommandBindings},
    {"status panel", StatusPanelCommandBindings},
    {"variable searches", VarSearchCommandBindings},
    {"media", MediaCommandBindings},
    {"text", TextCommandBindings},
    {"select", SelectCommandBindings},
    {"menus", MenuCommandBindings},
    {"display", DisplayCommandBindings},
    {"debug", DebugCommandBindings},
};

// The opcode a row binds, or -1 with the reason: plain commands by their
// name, libraries by their own name (the handler reads the sub-command).
int RowOpcode(const CommandBinding& row, const char** why) {
  if (const CommandInfo* c = FindCommandByName(row.name)) {
    if (c->sub == kNoSub) return c->opcode;
    // A library whose sub-command carries the library's name (save_grph).
    if (const LibraryInfo* l = FindLibraryByName(row.name)) return l->opcode;
    *why = "a sub-command: bind its library";
    return -1;
  }
  // Reached when the name finds no single command, which includes a bare sub-command name that two
  // libraries share.
  if (const LibraryInfo* l = FindLibraryByName(row.name)) return l->opcode;
  *why = "not in the command names table";
  return -1;
}

// Builds "group: name: reason", for example "flow: some_name: bound twice". A null problems drops
// the message, for callers that want only the filled table.
void Problem(std::vector<std::string>* problems, const CommandGroup& g, const char* name, const char* why) {
  if (problems) problems->push_back(std::string(g.name) + ": " + name + ": " + why);
}

}  // namespace

Flow UndefinedCommand(Engine& e) {
  ExecState& x = e.script.exec;
  LogWrite(e.log, LogLevel::kWarn, "undefined command at %s", CurrentInstructionWhere(e).c_str());
  ErrorBox(e, "未定義命令です", kBoxOk | kBoxIconWarning);
  // The operands are never read, so the next position comes from the instruction's own size: with
  // instr at 100 and isize 12 the script goes on at 112.
  x.pc = x.instr + x.isize;
  return Flow::kNext;
}

std::span<const CommandGroup> AllCommandGroups() { return kGroups; }

void BindCommands(CommandTable& t, std::span<const CommandGroup> groups, std::vector<std::string>* problems) {
  for (auto& h : t.handler) h = UndefinedCommand;
  // Kept apart from the handlers, since an unbound slot already holds UndefinedCommand. op indexes
  // both arrays directly, so opcodes in the names table must stay below kCommandCount.
  bool bound[kCommandCount] = {};
  for (const CommandGroup& g : groups) {
    for (const CommandBinding& row : g.bindings()) {
      const char* why = nullptr;
      int op = RowOpcode(row, &why);
      if (op < 0) {
        Problem(problems, g, row.name, why);
      } else if (bound[op]) {
        // The first binding stays in place and the later row is only reported.
        Problem(problems, g, row.name, "bound twice");
      } else if (!row.handler) {
        Problem(problems, g, row.name, "no handler");
      } else {
        bound[op] = true;
        t.handler[op] = row.handler;
      }
    }
  }
  // Opcodes that stay undefined whatever a group binds.
  for (int op : {0x026, 0x04e, 0x090, 0x0a7}) t.handler[op] = UndefinedCommand;
  // These resets come after the groups on purpose: run earlier, they would be overwritten by a row
  // that binds one of these opcodes. A handler replaced here leaves no entry in problems.
  for (int op = 0x303; op <= 0x31f; ++op) t.handler[op] = UndefinedCommand;
}

void InitCommandTable(Engine& e) {
  std::vector<std::string> problems;
  BindCommands(e.script.commands, kGroups, &problems);
  for (const std::string& p : problems) LogWrite(e.log, LogLevel::kError, "commands: %s", p.c_str());
}
