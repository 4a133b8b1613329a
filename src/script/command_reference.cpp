#include "script/command_reference.h"

#include <cstdio>
#include <memory>

#include "script/command_info.h"
#include "script/command_notes.h"
#include "script/command_table.h"

namespace {

// Markdown table cells: a bar would end the cell.
std::string Cell(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s == '|') out += '\\';
    out += *s;
  }
  return out.empty() ? "-" : out;
}

std::string Kinds(const char* sig) {
  std::string out;
  bool optional = false;
  for (const char* p = sig; *p; ++p) {
    const char* kind = nullptr;
    switch (*p) {
      case operand_sig::kOptional:
        optional = true;
        continue;
      case operand_sig::kRepeat:
        out += out.empty() ? "" : ", ";
        out += "repeated: ";
        continue;
      case operand_sig::kExpr:
        kind = "expr";
        break;
      case operand_sig::kRef:
        kind = "ref";
        break;
      case operand_sig::kStr:
        kind = "string";
        break;
      case operand_sig::kByte:
        kind = "byte";
        break;
      case operand_sig::kWord:
        kind = "word";
        break;
      case operand_sig::kOffset:
        kind = "offset";
        break;
      case operand_sig::kReservedWord:
        kind = "(word)";
        break;
      case operand_sig::kReservedByte:
        kind = "(byte)";
        break;
      default:
        kind = "?";
    }
    if (!out.empty() && out.back() != ' ') out += ", ";
    if (optional) out += '[';
    out += kind;
    if (optional) out += ']';
  }
  return out.empty() ? "-" : out;
}

std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*x", digits, v);
  return buf;
}

}  // namespace

std::string CommandReferenceMarkdown() {
  auto table = std::make_unique<CommandTable>();
  BindCommands(*table, AllCommandGroups(), nullptr);
  auto runs = [&](uint16_t opcode) { return opcode < kCommandCount && table->handler[opcode] != UndefinedCommand; };
  auto note = [](const CommandInfo& c) {
    char buf[96];
    return FindCommandNote(CommandDisplayName(c, buf, sizeof buf));
  };
  std::string md =
      "# Commands\n"
      "\n"
      "Every command of the command table (`src/script/command_info.cpp`): its\n"
      "name as `qelbo-as` writes it, its opcode (and sub-command), the kinds of\n"
      "its operands in the order the handler reads them (`[...]` optional, a\n"
      "repeated kind runs to the end of the instruction, `(word)` and `(byte)`\n"
      "are slots the running block commands patch), their names and one line of\n"
      "what it does. Runs: `yes` when the engine binds a handler, `no` when the\n"
      "command shows \"未定義命令です\"; a sub-command says `lib` when its\n"
      "library's handler is bound, which runs its own members and shows the\n"
      "library's message for the others. See docs/assembly.md for how operands\n"
      "are written.\n"
      "\n"
      "This file is generated; do not edit it. After a change to the command\n"
      "table, its notes (`src/script/command_notes.cpp`) or a bind table, run\n"
      "`" +
      std::string(kCommandReferenceRegenerate) + "`.\n";
  auto header = [&md](const char* first) {
    md += "\n| ";
    md += first;
    md += " | Command | Operand kinds | Operands | Meaning | Runs |\n|---|---|---|---|---|---|\n";
  };
  auto row = [&](const CommandInfo& c, const std::string& code, const char* runs_text) {
    const CommandNote* n = note(c);
    md += "| " + code + " | `" + c.name + "` | " + Kinds(c.operands) + " | " + Cell(n ? n->operands : "") + " | " +
          Cell(n ? n->meaning : "") + " | " + runs_text + " |\n";
  };
  auto sections = AllCommandSections();
  size_t next = 0;
  for (const CommandInfo& c : AllCommands()) {
    if (c.sub != kNoSub) continue;
    if (next < sections.size() && std::string_view(sections[next].first) == c.name) {
      md += "\n## " + std::string(sections[next].title) + "\n";
      header("Opcode");
      ++next;
    }
    row(c, Hex(c.opcode, 3), runs(c.opcode) ? "yes" : "no");
  }
  for (const LibraryInfo& l : AllLibraries()) {
    md += "\n## " + std::string(l.name) + " (" + Hex(l.opcode, 3) + ")\n";
    md += "\nA " + std::string(l.sub_width == 1 ? "byte" : "word") + " after the header selects the member.\n";
    header("Sub");
    for (const CommandInfo& c : AllCommands())
      if (c.sub != kNoSub && c.opcode == l.opcode) row(c, std::to_string(c.sub), runs(l.opcode) ? "lib" : "no");
  }
  return md;
}
