// Operand helpers shared by the general commands.
#pragma once

#include <cstdint>

#include "graphics/graphics_state.h"
#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"

namespace general {

// Stores into variable v (from EvalVarRef); a bad v faults the instruction.
inline Flow Store(Engine& e, int32_t v, int32_t value) {
  SetVar(e, v, value);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// The one resolver of the window commands: a record that has a surface, or
// null (number outside 0-260, record free). Commands given null do nothing.
inline SubWin* UsedWin(Engine& e, int64_t n) {
  if (n < 0 || n >= kWindowCount) return nullptr;
  SubWin& w = e.graphics.windows[n];
  return w.surface ? &w : nullptr;
}

}  // namespace general
