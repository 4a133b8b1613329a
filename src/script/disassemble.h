// One instruction of a script text as a line of assembly, in the language
// the assembler reads (docs/assembly.md). Used by the trace output and by
// the disassembler tool. Never reads outside the given text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Names the text offsets that word operands of jumps and calls hold: returns
// the label to write (without '@'), or an empty string to write the number.
using OffsetNamer = std::function<std::string(uint32_t offset)>;

// Disassembles the instruction that starts at `offset` of the text (`size`
// bytes) into `line` (no newline). Returns the instruction's size, or 0 when
// no whole instruction starts there (fewer than 4 bytes left, a size below 4
// or one that runs past the end). Commands that do not decode exactly as the
// command table says, unknown opcodes and opcodes 0x1000 and above come out
// in the generic form ".op OPCODE, bytes ...".
size_t DisassembleInstruction(const uint8_t* text, size_t size, size_t offset, const OffsetNamer* namer,
                              std::string* line);

// The command the instruction at `offset` runs (the library's member for a
// sub-command), or null when no whole instruction starts there or the table
// names none.
const struct CommandInfo* CommandAt(const uint8_t* text, size_t size, size_t offset);

// The instruction as a log line shows it: the disassembled line, with the
// command's name in front when that line is the generic form (a block command
// whose slots the run has patched, operands that do not decode), so that
// every named command reads by its name: "endfor: .op 0x022f, bytes ...".
std::string InstructionForLog(const uint8_t* text, size_t size, size_t offset);

// Expression code at p (at most len bytes) as infix; false when it is not
// code the assembler writes (an unknown byte, a malformed stack, no end byte).
bool DecodeExpression(const uint8_t* p, size_t len, size_t* used, std::string* out);

// A NUL-terminated string operand at p (at most len bytes) as a quoted
// literal in UTF-8 with \" \\ and \xNN escapes; false without a NUL.
bool DecodeString(const uint8_t* p, size_t len, size_t* used, std::string* out);
