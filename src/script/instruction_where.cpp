/*
 * Builds the text that tells a log reader which script instruction is running. The execution state
 * supplies the file name and offset, the command table the name, and the disassembler the tail.
 */
#include "script/instruction_where.h"

#include <cstdio>

#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/command_info.h"
#include "script/disassemble.h"

std::string CurrentInstructionWhere(const Engine& e) {
  const ExecState& x = e.script.exec;
  if (!x.in_instruction || !x.text) return {};
  char head[64];
  std::snprintf(head, sizeof head, "+0x%04x, ", x.instr);
  std::string out = Cp932ToUtf8(x.text->name) + head;
  char code[48];
  // The lookup decides the wording: a found command prints its own opcode and any sub number,
  // otherwise the raw opcode is shown.
  if (const CommandInfo* c = CommandAt(x.base, x.size, x.instr)) {
    char buf[96];
    if (c->sub == kNoSub)
      std::snprintf(code, sizeof code, " (0x%03x)", c->opcode);
    else
      std::snprintf(code, sizeof code, " (0x%03x sub %d)", c->opcode, c->sub);
    out += std::string("command ") + CommandDisplayName(*c, buf, sizeof buf) + code;
  } else {
    std::snprintf(code, sizeof code, "opcode 0x%03x (no command)", x.opcode);
    out += code;
  }
  return out + ": " + InstructionForLog(x.base, x.size, x.instr);
}
