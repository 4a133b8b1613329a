// Operand reading shared by the graphics commands.
#pragma once

#include <cstdint>

#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"

// Steps over the instruction header and reads n expression operands.
// False when a read faulted (the box is shown, the program is stopping).
inline bool ReadGfxExprs(Engine& e, int32_t* v, int n) {
  StepHeader(e);
  for (int i = 0; i < n && !e.script.exec.fault; ++i) v[i] = EvalExpr(e);
  return !e.script.exec.fault;
}
