// The so4 disassembler: a compiled script back to assembly source that the
// assembler turns into the identical bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DisassembleOptions {
  bool offsets = false;  // end each instruction's line with a comment holding its offset
};

// The whole instruction image as assembly text. Jump and call targets that
// hit an instruction start become labels; what does not decode comes out in
// the generic forms (.op, .bytes, .no_end).
std::string DisassembleImage(const uint8_t* image, size_t size, const DisassembleOptions& options = {});

// A compiled script file to its instruction image: an LZSS member (first word
// = file length - 8) is decoded unless force_raw, anything else is taken as
// it is. Returns false with `error` when a member's stream ends early.
bool ScriptImageFromFile(const std::vector<uint8_t>& file, bool force_raw, std::vector<uint8_t>* image, bool* packed,
                         std::string* error);
