// Execution state: the current text and the script pointer as an offset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/le_reader.h"
#include "script/scan_memo.h"

// One loaded script text. Texts are shared-owned: the gosub text stack, the
// library table and registered events may hold the same text.
struct ScriptText {
  std::vector<uint8_t> bytes;
  std::string name;  // the name it was loaded under (CP932), for traces and errors
  ScanMemo scans;    // where its block scans ended
};
using TextRef = std::shared_ptr<ScriptText>;

struct ExecState {
  TextRef text;             // the current text
  uint8_t* base = nullptr;  // text->bytes.data(), cached for the readers
  uint32_t size = 0;        // text->bytes.size()
  uint32_t pc = 0;          // ScriptPointer, as an offset from the start of the text
  uint32_t instr = 0;       // offset of the instruction being executed
  // End of the instruction whose operands are being read: instr + isize for
  // the executing one; the scanners set it while they evaluate an operand of
  // an instruction they pass over. Readers never read at or past it.
  uint32_t end = 0;
  uint16_t opcode = 0;          // CurrentOpcode
  uint16_t isize = 0;           // CurrentSize
  uint32_t slice_deadline = 0;  // SliceDeadline
  int32_t pending_entries = 0;  // PendingEntries
  int32_t continuous_run = 0;   // ContinuousRun
  // A check failed inside the current instruction (its box has been shown and
  // the program is stopping): the executor treats the instruction as a stop.
  bool fault = false;
  // A handler is running: boxes and stops say which instruction they came from.
  bool in_instruction = false;
  uint64_t executed = 0;  // instructions executed so far
};

// The bytes of the current text, for bounded loads.
inline ByteSpan TextBytes(const ExecState& x) { return {x.base, x.size}; }

// Makes `text` the current text with the script pointer at `offset`.
inline void SetCurrentText(ExecState& x, TextRef text, uint32_t offset) {
  x.text = std::move(text);
  x.base = x.text ? x.text->bytes.data() : nullptr;
  x.size = x.text ? static_cast<uint32_t>(x.text->bytes.size()) : 0;
  x.pc = offset;
}
