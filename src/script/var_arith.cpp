// Two-operand arithmetic and bit commands: ref v, expr a[, expr b] -> v.
// All arithmetic wraps on 32 bits; counts of shifts and rotations are b & 31;
// division by 0 answers 0.
#include <climits>
#include <cstdint>

#include "runtime/engine.h"
#include "script/operands.h"
#include "script/signed_div.h"
#include "script/var_access.h"

namespace {

// Arithmetic goes through unsigned because signed overflow is undefined in C++, while unsigned
// wraps; S brings the same bits back.
uint32_t U(int32_t a) { return static_cast<uint32_t>(a); }
int32_t S(uint32_t a) { return static_cast<int32_t>(a); }

int32_t Shl(int32_t a, int32_t b) { return S(U(a) << (b & 31)); }
// Copies of the sign bit fill from the left: -8 by 1 gives -4. A count of 33 acts as 1.
int32_t Sar(int32_t a, int32_t b) { return a >> (b & 31); }

// A one-operand command: ref v, expr a.
template <int32_t (*F)(int32_t)>
Flow Unary(Engine& e) {
  StepHeader(e);
  // Operands must be read in the order they lie in the text, as each read moves the script
  // pointer.
  const int32_t v = EvalVarRef(e);
  const int32_t a = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, F(a));
  // SetVar can fault too, for instance when the reference was -1, so the state is tested again
  // after the write.
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// A two-operand command: ref v, expr a, expr b.
template <int32_t (*F)(int32_t, int32_t)>
Flow Binary(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  // a and b are separate statements because C++ leaves the evaluation order of function arguments
  // open, and swapping the reads would swap the operands.
  const int32_t a = EvalExpr(e);
  const int32_t b = EvalExpr(e);
  // Tested before F runs, so the placeholder zeros of a failed read never reach a variable.
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, F(a, b));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

int32_t Let(int32_t a) { return a; }
int32_t Not(int32_t a) { return ~a; }
// The most negative number has no positive counterpart and stays as it is.
int32_t Neg(int32_t a) { return S(0u - U(a)); }
// The right part of a rotation is an arithmetic shift, so a negative number
// fills with ones: the commands' defined result, not a true rotation.
int32_t Rol(int32_t a, int32_t b) { return Shl(a, b) | Sar(a, (32 - (b & 31)) & 31); }
// The outer & 31 turns a count of 0 into two shifts by 0, which give a back. For a = -2 and b = 1
// the left part is 0 and the right part -1, so the result is -1.
int32_t Ror(int32_t a, int32_t b) { return Shl(a, (32 - (b & 31)) & 31) | Sar(a, b); }
int32_t And(int32_t a, int32_t b) { return a & b; }
int32_t Or(int32_t a, int32_t b) { return a | b; }
// Each comparison yields 0 or 1, so only the lowest bit of the other operand gets through: 0 with
// 5 gives 1, 0 with 6 gives 0, and two nonzero operands give 0.
int32_t Lxor(int32_t a, int32_t b) { return (static_cast<int32_t>(a == 0) & b) | (static_cast<int32_t>(b == 0) & a); }
// The unsigned 1u lets bit 31 be set as well; b = 33 sets bit 1.
int32_t BitSet(int32_t a, int32_t b) { return S(U(a) | (1u << (b & 31))); }
int32_t BitClear(int32_t a, int32_t b) { return S(U(a) & ~(1u << (b & 31))); }
int32_t Add(int32_t a, int32_t b) { return S(U(a) + U(b)); }
int32_t Sub(int32_t a, int32_t b) { return S(U(a) - U(b)); }
int32_t Mul(int32_t a, int32_t b) { return S(U(a) * U(b)); }
// Both operands count as unsigned: -1 divided by 2 gives 2147483647. The test for b prevents a
// division by zero.
int32_t UDiv(int32_t a, int32_t b) { return (a == 0 || b == 0) ? 0 : S(U(a) / U(b)); }
int32_t UMod(int32_t a, int32_t b) { return (a == 0 || b == 0) ? 0 : S(U(a) % U(b)); }

Flow CmdLet(Engine& e) { return Unary<Let>(e); }
Flow CmdLetNot(Engine& e) { return Unary<Not>(e); }
Flow CmdLetNeg(Engine& e) { return Unary<Neg>(e); }
Flow CmdLetShl(Engine& e) { return Binary<Shl>(e); }
Flow CmdLetShr(Engine& e) { return Binary<Sar>(e); }
Flow CmdLetRol(Engine& e) { return Binary<Rol>(e); }
Flow CmdLetRor(Engine& e) { return Binary<Ror>(e); }
Flow CmdLetAnd(Engine& e) { return Binary<And>(e); }
Flow CmdLetOr(Engine& e) { return Binary<Or>(e); }
Flow CmdLetLxor(Engine& e) { return Binary<Lxor>(e); }
Flow CmdLetBitset(Engine& e) { return Binary<BitSet>(e); }
Flow CmdLetBitclear(Engine& e) { return Binary<BitClear>(e); }
Flow CmdLetAdd(Engine& e) { return Binary<Add>(e); }
Flow CmdLetSub(Engine& e) { return Binary<Sub>(e); }
Flow CmdLetMul(Engine& e) { return Binary<Mul>(e); }
Flow CmdLetUdiv(Engine& e) { return Binary<UDiv>(e); }
Flow CmdLetDiv(Engine& e) { return Binary<SignedDiv>(e); }
Flow CmdLetUmod(Engine& e) { return Binary<UMod>(e); }
Flow CmdLetMod(Engine& e) { return Binary<SignedMod>(e); }

// divide: ref q, ref r, expr a, expr b.
Flow CmdDivide(Engine& e) {
  StepHeader(e);
  const int32_t q = EvalVarRef(e);
  const int32_t r = EvalVarRef(e);
  const int32_t a = EvalExpr(e);
  const int32_t b = EvalExpr(e);
  // Both targets are checked before either is written, so a bad r leaves q unchanged.
  if (Faulted(e) || !VarValid(e, q) || !VarValid(e, r)) return Flow::kStop;
  SetVar(e, q, SignedDiv(a, b));
  // For -7 and 2, q becomes -3 and r becomes -1. If both name the same variable, the remainder
  // stays, being written last.
  SetVar(e, r, SignedMod(a, b));
  return Flow::kNext;
}

// let_word: ref v, word w.
Flow CmdLetWord(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  // The value is four raw bytes rather than an expression; ff ff ff ff is stored as -1.
  const uint32_t w = ReadWordOperand(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, S(w));
  return Flow::kNext;
}

// Handlers are bound by name, so two names can share one, as let_mul and let_mul2 do.
constexpr CommandBinding kBindings[] = {
    {"let", CmdLet},          {"let_not", CmdLetNot},   {"let_neg", CmdLetNeg},       {"let_shl", CmdLetShl},
    {"let_shr", CmdLetShr},   {"let_rol", CmdLetRol},   {"let_ror", CmdLetRor},       {"let_and", CmdLetAnd},
    {"let_or", CmdLetOr},     {"let_lxor", CmdLetLxor}, {"let_bitset", CmdLetBitset}, {"let_bitclear", CmdLetBitclear},
    {"let_add", CmdLetAdd},   {"let_sub", CmdLetSub},   {"let_mul", CmdLetMul},       {"let_mul2", CmdLetMul},
    {"let_udiv", CmdLetUdiv}, {"let_div", CmdLetDiv},   {"let_umod", CmdLetUmod},     {"let_mod", CmdLetMod},
    {"divide", CmdDivide},    {"let_word", CmdLetWord},
};

}  // namespace

// The span refers to a table of static lifetime, so callers may keep it.
std::span<const CommandBinding> VarArithmeticBindings() { return kBindings; }
