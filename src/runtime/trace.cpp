/*
 * Logs each instruction before it runs, by keeping a copy of the filled command table and putting
 * one handler in its place that forwards to that copy.
 */
#include "runtime/trace.h"

#include <string>

#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/disassemble.h"

namespace {

Flow TraceHandler(Engine& e) {
  const ExecState& x = e.script.exec;
  std::string line = InstructionForLog(x.base, x.size, x.instr);
  std::string name = x.text ? Cp932ToUtf8(x.text->name) : std::string("?");
  LogWrite(e.log, LogLevel::kInfo, "trace: %s+0x%04x: %s", name.c_str(), x.instr, line.c_str());
  // The dispatch goes to the saved copy; the live table holds this handler in every slot and would
  // recurse.
  return e.runtime.trace->inner.handler[x.opcode & 0xFFF](e);
}

}  // namespace

void EnableTrace(Engine& e) {
  e.runtime.trace_wanted = 1;
  if (e.log.stderr_level > LogLevel::kInfo && !e.log.file) e.log.stderr_level = LogLevel::kInfo;
}

void InstallTrace(Engine& e) {
  if (!e.runtime.trace_wanted) return;
  e.runtime.trace = std::make_unique<TraceTable>();
  e.runtime.trace->inner = e.script.commands;
  for (CommandHandler& h : e.script.commands.handler) h = TraceHandler;
}
