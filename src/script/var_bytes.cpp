// Byte access to string variables: poke and peek of 1 to 4 bytes at
// (sv, off), low byte first, and poke of a text.
#include <cstdint>
#include <cstring>

#include "runtime/engine.h"
#include "script/expand.h"
#include "script/operands.h"
#include "script/var_access.h"

namespace {

// poke8..poke32: sv, off, expr x.
template <int W>
Flow Poke(Engine& e) {
  StepHeader(e);
  // Each operand gets its own statement because evaluation moves through the instruction; as
  // arguments of one call, their order would be unspecified.
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  const uint32_t value = static_cast<uint32_t>(EvalExpr(e));
  int64_t at = 0;
  // One check covers all three operands, and it comes first so that StrVarBytes is not asked about
  // values from a failed evaluation.
  if (Faulted(e) || !StrVarBytes(e, sv, off, W, &at)) return Flow::kStop;
  uint8_t* p = TableBytes(e) + at;
  // Bits above the width are dropped: poke16 of 0x12345 stores 45 23.
  for (int i = 0; i < W; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  return Flow::kNext;
}

// peek8..peek32: ref v, sv, off; unsigned below 32 bits.
template <int W>
Flow Peek(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  int64_t at = 0;
  if (Faulted(e) || !StrVarBytes(e, sv, off, W, &at)) return Flow::kStop;
  const uint8_t* p = TableBytes(e) + at;
  uint32_t value = 0;
  // The widening comes before the shift because a byte of 0x80 or more moved up by 24 would not
  // fit a signed int. Four FF bytes read back as -1 with peek32, three as 16777215 with peek24.
  for (int i = 0; i < W; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  SetVar(e, v, static_cast<int32_t>(value));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// poke_text / poke_string: sv, off, string (expanded); with_nul adds the NUL.
Flow PokeText(Engine& e, bool with_nul) {
  StepHeader(e);
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  const char* src = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, sizeof e.script.vars.work_buffer, src, kExpandFileName);
  if (Faulted(e)) return Flow::kStop;
  // "abc" takes 3 bytes for poke_text and 4 for poke_string. Without the NUL, the bytes after the
  // text keep their old values, so a longer string there is patched in place.
  const size_t len = std::strlen(buf) + (with_nul ? 1 : 0);
  int64_t at = 0;
  // The range can be checked only now, since expansion decides the length; a failure here leaves
  // the table untouched.
  if (!StrVarBytes(e, sv, off, static_cast<int64_t>(len), &at)) return Flow::kStop;
  std::memcpy(TableBytes(e) + at, buf, len);
  return Flow::kNext;
}

Flow CmdPoke8(Engine& e) { return Poke<1>(e); }
Flow CmdPoke16(Engine& e) { return Poke<2>(e); }
Flow CmdPoke24(Engine& e) { return Poke<3>(e); }
Flow CmdPoke32(Engine& e) { return Poke<4>(e); }
Flow CmdPokeText(Engine& e) { return PokeText(e, false); }
Flow CmdPokeString(Engine& e) { return PokeText(e, true); }
Flow CmdPeek8(Engine& e) { return Peek<1>(e); }
Flow CmdPeek16(Engine& e) { return Peek<2>(e); }
Flow CmdPeek24(Engine& e) { return Peek<3>(e); }
Flow CmdPeek32(Engine& e) { return Peek<4>(e); }

constexpr CommandBinding kBindings[] = {
    {"poke8", CmdPoke8},        {"poke16", CmdPoke16},          {"poke24", CmdPoke24}, {"poke32", CmdPoke32},
    {"poke_text", CmdPokeText}, {"poke_string", CmdPokeString}, {"peek8", CmdPeek8},   {"peek16", CmdPeek16},
    {"peek24", CmdPeek24},      {"peek32", CmdPeek32},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const CommandBinding> VarByteBindings() { return kBindings; }
