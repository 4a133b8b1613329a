/*
 * Runs postfix expression bytes from the script pointer and returns the value with the number of
 * the variable it was loaded from. Evaluate tries a six-byte single operand first, then
 * EvaluatePlain on a local stack, then EvaluateFull on the engine's value and reference stacks.
 * The first two change nothing in the engine unless they succeed, so EvaluateFull can start again
 * from the same script pointer. Both machines take their binary arithmetic from Binary, which
 * keeps their results equal.
 */
#include "script/expression.h"

#include <climits>

#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/signed_div.h"

namespace {

// Leaving the pointer at `end` makes a later evaluation in the same instruction run out of bytes
// at once and fail again, without a second box because ScriptFault shows only the first.
ExprResult Fail(Engine& e, uint32_t end, const char* text) {
  ScriptFault(e, text);
  e.script.exec.pc = end;
  return {0, -1};
}

// `b` is the top of the stack and `a` the item below it. Add, subtract and multiply go through
// unsigned so that they wrap: 0x7fffffff + 1 gives INT_MIN, where signed overflow would be
// undefined.
[[gnu::always_inline]] inline int32_t Binary(uint8_t code, int32_t a, int32_t b) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (code) {
    case kExprMul:
      return static_cast<int32_t>(ua * ub);
    case kExprDiv:
      // The / and % operators are undefined for a zero divisor and for INT_MIN / -1, so they must
      // not be used directly here.
      return SignedDiv(a, b);
    case kExprMod:
      return SignedMod(a, b);
    case kExprAdd:
      return static_cast<int32_t>(ua + ub);
    case kExprSub:
      return static_cast<int32_t>(ua - ub);
    case kExprShl:
      // Only the low five bits of the count matter: 33 shifts by 1 and -1 by 31. An unmasked count
      // of 32 or more would be undefined.
      return static_cast<int32_t>(ua << (ub & 31));
    case kExprShr:
      return a >> (ub & 31);
    case kExprGe:
      return a >= b;
    case kExprGt:
      return a > b;
    case kExprLe:
      return a <= b;
    case kExprLt:
      return a < b;
    case kExprEq:
      return a == b;
    case kExprNe:
      return a != b;
    case kExprAnd:
      return a & b;
    case kExprXor:
      return a ^ b;
    case kExprOr:
      return a | b;
    // Both operands have already been evaluated, so nothing is short-circuited. 2 and 4 give 1
    // here but 0 under kExprAnd.
    case kExprLogAnd:
      return a != 0 && b != 0;
    case kExprLogOr:
      return a != 0 || b != 0;
    default:
      return 0;
  }
}

constexpr int kPlainDepth = 32;

// Nearly every expression is constants, variables and arithmetic. Those run
// here on a local stack that keeps no references: only the last item pushed
// can be the result's reference. Anything else, and anything that would
// fault, returns false before a side effect, and the full machine starts the
// expression over, so faults come in its order.
[[gnu::noinline]] bool EvaluatePlain(const uint8_t* base, uint32_t pos, uint32_t end, const int32_t* table,
                                     uint32_t count, ExprResult* out, uint32_t* after) {
  int32_t stack[kPlainDepth];
  int n = 0;
  // Describes the top item only. An item below the top can come back to it only through a binary
  // operator, which clears the reference anyway.
  int32_t ref = -1;
  const ByteSpan text(base, end);
  while (pos < end) {
    switch (base[pos++]) {
      case kExprEnd:
        *out = n ? ExprResult{stack[n - 1], ref} : ExprResult{0, -1};
        *after = pos;
        return true;
      case kExprConst:
        // `pos` is at most `end` here, so the subtraction can't wrap. A 33rd item is no fault, it
        // just goes to the full machine.
        if (end - pos < 4 || n == kPlainDepth) return false;
        stack[n++] = static_cast<int32_t>(Le32(LeBytes<4>(text, pos)));
        pos += 4;
        ref = -1;
        break;
      case kExprVar: {
        if (end - pos < 4 || n == kPlainDepth) return false;
        const uint32_t w = Le32(LeBytes<4>(text, pos));
        if (w >= count) return false;
        pos += 4;
        stack[n++] = table[w];
        ref = static_cast<int32_t>(w);
        break;
      }
      case kExprNoRef:
        if (n < 1) return false;
        ref = -1;
        break;
      case kExprNeg:
        if (n < 1) return false;
        stack[n - 1] = static_cast<int32_t>(0u - static_cast<uint32_t>(stack[n - 1]));
        ref = -1;
        break;
      case kExprNot:
        if (n < 1) return false;
        stack[n - 1] = ~stack[n - 1];
        ref = -1;
        break;
      case kExprLogNot:
        if (n < 1) return false;
        stack[n - 1] = stack[n - 1] == 0;
        ref = -1;
        break;
// The result replaces the lower operand. For 7, 2, kExprSub, n drops from 2 to 1 and stack[0]
// becomes 7 - 2 = 5.
#define QELBO_PLAIN_BINARY(code)                         \
  case code:                                             \
    if (n < 2) return false;                             \
    --n;                                                 \
    stack[n - 1] = Binary(code, stack[n - 1], stack[n]); \
    ref = -1;                                            \
    break;
        QELBO_PLAIN_BINARY(kExprMul)
        QELBO_PLAIN_BINARY(kExprDiv)
        QELBO_PLAIN_BINARY(kExprMod)
        QELBO_PLAIN_BINARY(kExprAdd)
        QELBO_PLAIN_BINARY(kExprSub)
        QELBO_PLAIN_BINARY(kExprShl)
        QELBO_PLAIN_BINARY(kExprShr)
        QELBO_PLAIN_BINARY(kExprGe)
        QELBO_PLAIN_BINARY(kExprGt)
        QELBO_PLAIN_BINARY(kExprLe)
        QELBO_PLAIN_BINARY(kExprLt)
        QELBO_PLAIN_BINARY(kExprEq)
        QELBO_PLAIN_BINARY(kExprNe)
        QELBO_PLAIN_BINARY(kExprAnd)
        QELBO_PLAIN_BINARY(kExprXor)
        QELBO_PLAIN_BINARY(kExprOr)
        QELBO_PLAIN_BINARY(kExprLogAnd)
        QELBO_PLAIN_BINARY(kExprLogOr)
#undef QELBO_PLAIN_BINARY
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

int32_t ExprBinary(uint8_t code, int32_t a, int32_t b) { return Binary(code, a, b); }

// The whole machine: references, assignment, dereference and every fault.
[[gnu::noinline]] ExprResult EvaluateFull(Engine& e) {
  ExecState& x = e.script.exec;
  VarState& vs = e.script.vars;
  const uint8_t* base = x.base;
  const uint32_t end = x.end < x.size ? x.end : x.size;
  uint32_t pos = x.pc;
  int32_t* val = vs.value_stack;
  int32_t* ref = vs.ref_stack;
  int32_t* table = vs.table.data();
  const uint32_t count = static_cast<uint32_t>(vs.table.size());
  // Index of the top item, not a count as in EvaluatePlain. Slot 0 is a floor holding {0, -1}, the
  // result of an empty expression; real items start at 1, which is why the checks below compare
  // with 1 and 2.
  int sp = 0;
  val[0] = 0;
  ref[0] = -1;
  for (;;) {
    if (pos >= end) return Fail(e, end, kFaultOperand);
    uint8_t op = base[pos++];
    switch (op) {
      case kExprEnd:
        x.pc = pos;
        return {val[sp], ref[sp]};
      case kExprConst:
      case kExprVar: {
        if (end - pos < 4) return Fail(e, end, kFaultOperand);
        uint32_t w = Le32(LeBytes<4>(TextBytes(x), pos));
        pos += 4;
        if (sp >= kExprStackSize - 1) return Fail(e, end, "式が深すぎます (stack overflow)");
        ++sp;
        if (op == kExprConst) {
          val[sp] = static_cast<int32_t>(w);
          ref[sp] = -1;
        } else {
          if (w >= count) return Fail(e, end, kFaultVarNumber);
          val[sp] = table[w];
          ref[sp] = static_cast<int32_t>(w);
        }
        break;
      }
      case kExprNoRef:
      case kExprNeg:
      case kExprNot:
      case kExprLogNot:
      case kExprRefOf:
      case kExprDeref: {
        if (sp < 1) return Fail(e, end, "式の演算に値がありません");
        int32_t v = val[sp];
        switch (op) {
          case kExprNoRef:
            break;
          case kExprNeg:
            v = static_cast<int32_t>(0u - static_cast<uint32_t>(v));
            break;
          case kExprNot:
            v = ~v;
            break;
          case kExprLogNot:
            v = v == 0;
            break;
          case kExprRefOf:
            // Variable 5 holding 9 becomes the plain value 5; an item with no reference becomes
            // -1.
            v = ref[sp];
            break;
          default:  // kExprDeref
            // As unsigned, a negative number is huge, so one comparison rejects both ends.
            if (static_cast<uint32_t>(v) >= count) return Fail(e, end, kFaultVarNumber);
            val[sp] = table[v];
            ref[sp] = v;
            // Goes on with the outer loop, past the line that clears the reference, so a
            // dereferenced item can still be assigned to.
            continue;
        }
        val[sp] = v;
        ref[sp] = -1;
        break;
      }
      case kExprAssign: {
        if (sp < 2) return Fail(e, end, "式の演算に値がありません");
        // The target is the reference under the top; its loaded value is not used. The assigned
        // value takes its place without a reference, so assignments chain: var 1, var 2, const 8,
        // assign, assign stores 8 in 2, then in 1.
        int32_t target = ref[sp - 1];
        if (target < 0) return Fail(e, end, "代入先が変数ではありません");
        if (static_cast<uint32_t>(target) >= count) return Fail(e, end, kFaultVarNumber);
        table[target] = val[sp];
        --sp;
        val[sp] = val[sp + 1];
        ref[sp] = -1;
        break;
      }
// One case per operator, so that each folds its arithmetic into the case.
#define QELBO_BINARY(code)                                       \
  case code: {                                                   \
    if (sp < 2) return Fail(e, end, "式の演算に値がありません"); \
    --sp;                                                        \
    val[sp] = Binary(code, val[sp], val[sp + 1]);                \
    ref[sp] = -1;                                                \
    break;                                                       \
  }
        QELBO_BINARY(kExprMul)
        QELBO_BINARY(kExprDiv)
        QELBO_BINARY(kExprMod)
        QELBO_BINARY(kExprAdd)
        QELBO_BINARY(kExprSub)
        QELBO_BINARY(kExprShl)
        QELBO_BINARY(kExprShr)
        QELBO_BINARY(kExprGe)
        QELBO_BINARY(kExprGt)
        QELBO_BINARY(kExprLe)
        QELBO_BINARY(kExprLt)
        QELBO_BINARY(kExprEq)
        QELBO_BINARY(kExprNe)
        QELBO_BINARY(kExprAnd)
        QELBO_BINARY(kExprXor)
        QELBO_BINARY(kExprOr)
        QELBO_BINARY(kExprLogAnd)
        QELBO_BINARY(kExprLogOr)
#undef QELBO_BINARY
      default:
        // Any other code is no operation.
        break;
    }
  }
}

ExprResult Evaluate(Engine& e) {
  ExecState& x = e.script.exec;
  const uint8_t* base = x.base;
  const uint32_t end = x.end < x.size ? x.end : x.size;
  const uint32_t pos = x.pc;
  const int32_t* table = e.script.vars.table.data();
  const uint32_t count = static_cast<uint32_t>(e.script.vars.table.size());
  // Most operands are one constant or one variable: 6 bytes, no stack work.
  if (pos < end && end - pos >= 6 && base[pos + 5] == kExprEnd) {
    // The 0 at pos + 5 ends the expression only if this byte is a constant or variable code; after
    // another code it could belong to a later operand. So the pointer moves only inside the two
    // branches.
    uint8_t op = base[pos];
    uint32_t w = Le32(LeBytes<4>(TextBytes(x), pos + 1));
    if (op == kExprConst) {
      x.pc = pos + 6;
      return {static_cast<int32_t>(w), -1};
    }
    if (op == kExprVar && w < count) {
      x.pc = pos + 6;
      return {table[w], static_cast<int32_t>(w)};
    }
  }
  // Both are set only when EvaluatePlain returns true.
  ExprResult plain;
  uint32_t after;
  if (pos < end && EvaluatePlain(base, pos, end, table, count, &plain, &after)) {
    x.pc = after;
    return plain;
  }
  return EvaluateFull(e);
}
