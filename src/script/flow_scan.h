// Walking forward over instruction headers to the end of a block.
#pragma once

#include <cstdint>

struct Engine;

// Opcodes of the block commands and the end mark.
enum FlowOpcode : uint16_t {
  kOpEndOfText = 0x001,
  kOpGoto = 0x21a,
  kOpSwitch = 0x21d,
  kOpEndswitch = 0x21e,
  kOpCase = 0x21f,
  kOpDefault = 0x220,
  kOpBreak = 0x221,
  kOpWhile = 0x222,
  kOpWhile2 = 0x223,
  kOpEndwhile = 0x224,
  kOpDo = 0x225,
  kOpLoop = 0x226,
  kOpLoop2 = 0x227,
  kOpIf = 0x228,
  kOpIf2 = 0x229,
  kOpElse = 0x22a,
  kOpElseif = 0x22b,
  kOpElseif2 = 0x22c,
  kOpEndif = 0x22d,
  kOpFor = 0x22e,
  kOpEndfor = 0x22f,
  kOpGotoExpr = 0x240,
  kOpGotoTable = 0x242,
  kOpLabel = 0x245,
  kOpFindLabel = 0x246,
  kOpGotoIf = 0x24e,
  kOpGotoUnless = 0x24f,
};

// One kind of block: which opcodes open and close it, and the message when
// the text ends before it is closed.
struct ScanKind {
  uint16_t opens[5];
  uint16_t closes[5];
  const char* error;
  uint8_t id;  // 0-7, one per kind: the key of its kept results
};

extern const ScanKind kScanWhile;
extern const ScanKind kScanDo;
extern const ScanKind kScanFor;
extern const ScanKind kScanSwitch;
extern const ScanKind kScanBreak;
extern const ScanKind kScanElse;

struct InstrHeader {
  uint32_t at;  // offset of the instruction
  uint16_t opcode;
  uint16_t size;
  uint32_t next() const { return at + size; }
};

// Reads the header at `pos`. Fails (after faulting) when no header fits in
// the text (with `error`, the text has no end mark) or its size is
// impossible; an end_of_text header is returned whatever its size.
bool ReadHeader(Engine& e, uint32_t pos, const char* error, InstrHeader* h);

// From `pos` to the closing instruction of `kind` at depth 0. Fails (after
// faulting) at end_of_text with the kind's message.
bool ScanToMatch(Engine& e, uint32_t pos, const ScanKind& kind, InstrHeader* found);
