#include "script/command_table.h"

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"

Flow UndefinedCommand(Engine& e) {
  ExecState& x = e.script.exec;
  ErrorBox(e, "未定義命令です", kBoxOk | kBoxIconWarning);
  x.pc = x.instr + x.isize;
  return Flow::kNext;
}

void InitCommandTable(Engine& e) {
  CommandTable& t = e.script.commands;
  for (auto& h : t.handler) h = UndefinedCommand;
  RegisterExecCommands(t);
  RegisterFlowCommands(t);
  RegisterVarCommands(t);
  RegisterCallCommands(t);
  RegisterEventCommands(t);
  RegisterGeneralCommands(t);
  RegisterArchiveCommands(t);
  RegisterSaveCommands(t);
  RegisterWindowCommands(t);
  RegisterPaletteCommands(t);
  RegisterBlitCommands(t);
  RegisterMediaCommands(t);
  // Opcodes that stay undefined whatever a group registers.
  for (int op : {0x026, 0x04e, 0x090, 0x0a7}) t.handler[op] = UndefinedCommand;
  for (int op = 0x303; op <= 0x31f; ++op) t.handler[op] = UndefinedCommand;
}
