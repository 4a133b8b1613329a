// The random generator: a linear congruence whose draws are bits 16-30 of
// the state, so a seeded sequence repeats exactly in every run and on every
// machine.
#include "script/var_random.h"

#include <cstdint>

#include "runtime/engine.h"
#include "script/operands.h"
#include "script/var_access.h"

int32_t DrawRandom(VarCommandState& s) {
  s.random_state = s.random_state * 214013u + 2531011u;
  return static_cast<int32_t>((s.random_state >> 16) & 0x7fff);
}

namespace {

// random: ref v, expr a, expr b; v in [min(a, b), max(a, b)]. The span is
// counted in 64 bits: the full 32-bit range has 2^32 values.
Flow CmdRandom(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const int32_t a = EvalExpr(e);
  const int32_t b = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const int64_t lo = a < b ? a : b;
  const int64_t n = (a < b ? static_cast<int64_t>(b) - a : static_cast<int64_t>(a) - b) + 1;
  const int64_t r = DrawRandom(e.script.varcmd) % n + lo;
  SetVar(e, v, static_cast<int32_t>(r));
  return Flow::kNext;
}

// seed_random: expr s; -1 seeds from the calendar time in seconds (the
// host's wall clock, so a headless run repeats).
Flow CmdSeedRandom(Engine& e) {
  StepHeader(e);
  const int32_t s = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  uint32_t seed = static_cast<uint32_t>(s);
  if (s == -1) {
    seed = static_cast<uint32_t>(e.host.wall->Now().seconds);
  }
  e.script.varcmd.random_state = seed;
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"random", CmdRandom},
    {"seed_random", CmdSeedRandom},
};

}  // namespace

std::span<const CommandBinding> VarRandomBindings() { return kBindings; }
