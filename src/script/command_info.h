// Names, opcodes, sub-command numbers and operand kinds of every script
// command: the one table that the assembler, the disassembler and the trace
// output share.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Operand signatures are short strings, one letter per operand in the order
// the handler reads them:
//   e  expression                     r  variable reference (expression code)
//   s  NUL-terminated string          b  byte
//   w  word (u32)                     o  word holding an offset in the text
//   W  reserved word (written as 0)   B  reserved byte (written as 0)
//   [  every operand after it is optional (trailing, present when the
//      instruction's size leaves room; a prefix of them may be given)
//   *  the next letter repeats up to the end of the instruction (last)
// Reserved slots are patched by the running block commands; the author never
// writes them.
namespace operand_sig {
constexpr char kExpr = 'e';
constexpr char kRef = 'r';
constexpr char kStr = 's';
constexpr char kByte = 'b';
constexpr char kWord = 'w';
constexpr char kOffset = 'o';
constexpr char kReservedWord = 'W';
constexpr char kReservedByte = 'B';
constexpr char kOptional = '[';
constexpr char kRepeat = '*';
}  // namespace operand_sig

struct CommandInfo {
  const char* name;
  uint16_t opcode;
  int16_t sub;           // sub-command number, -1 for a plain opcode
  const char* operands;  // signature, see above
};

// Opcodes that carry a sub-command number right after the header.
struct LibraryInfo {
  const char* name;  // the library's own name, used in LIB.NAME
  uint16_t opcode;
  uint8_t sub_width;  // 1 (a byte) or 4 (a word)
};

// A run of the plain commands that belongs to one subsystem, named by its
// first command; it ends where the next section starts.
struct CommandSection {
  const char* title;
  const char* first;
};

constexpr int kNoSub = -1;

std::span<const CommandInfo> AllCommands();
std::span<const LibraryInfo> AllLibraries();
std::span<const CommandSection> AllCommandSections();

// A bare name, or LIB.NAME for a sub-command. Names are case-sensitive.
// A bare sub-command name that two libraries share finds nothing.
const CommandInfo* FindCommandByName(std::string_view name);
// sub is kNoSub for plain opcodes.
const CommandInfo* FindCommand(uint16_t opcode, int sub);
const LibraryInfo* FindLibrary(uint16_t opcode);
const LibraryInfo* FindLibraryByName(std::string_view name);

// The name to write for `info`: bare when the bare name finds `info` again,
// else LIB.NAME written into buf (cap bytes).
const char* CommandDisplayName(const CommandInfo& info, char* buf, int cap);
