// The postfix expression machine on ValueStack and RefStack.
#pragma once

#include <cstdint>

struct Engine;

struct ExprResult {
  int32_t value;
  int32_t ref;  // the variable the value was loaded from, or -1
};

// Evaluates the expression at the script pointer, up to and including its 0
// byte, never reading at or past the end of the current instruction. On a
// fault the script pointer is left at that end and the result is {0, -1}.
ExprResult Evaluate(Engine& e);
// The same without the short paths that Evaluate takes for plain
// expressions: what those paths must always agree with.
ExprResult EvaluateFull(Engine& e);

// Expression codes.
enum ExprCode : uint8_t {
  kExprEnd = 0x00,
  kExprConst = 0x01,
  kExprVar = 0x02,
  kExprNoRef = 0x82,
  kExprNeg = 0x83,
  kExprNot = 0x84,
  kExprLogNot = 0x85,
  kExprRefOf = 0x86,
  kExprDeref = 0x87,
  kExprMul = 0x88,
  kExprDiv = 0x89,
  kExprMod = 0x8a,
  kExprAdd = 0x8b,
  kExprSub = 0x8c,
  kExprShl = 0x8d,
  kExprShr = 0x8e,
  kExprGe = 0x8f,
  kExprGt = 0x90,
  kExprLe = 0x91,
  kExprLt = 0x92,
  kExprEq = 0x93,
  kExprNe = 0x94,
  kExprAnd = 0x95,
  kExprXor = 0x96,
  kExprOr = 0x97,
  kExprLogAnd = 0x98,
  kExprLogOr = 0x99,
  kExprAssign = 0x9b,
};

// The arithmetic of the binary codes 0x88-0x99 (not assignment), defined for
// every pair of operands. Unknown codes give 0.
int32_t ExprBinary(uint8_t code, int32_t second, int32_t top);
