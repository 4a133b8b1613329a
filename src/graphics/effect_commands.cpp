// extend00 (0x300): the screen effects. A sub-command byte after the header
// selects _effect_init, _effect_transition or _effect_scroll; a transition
// or a scroll yields while it runs as kEffect.
#include <span>

#include "graphics/effects.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

Flow CmdEffectInit(Engine& e) {
  EffectInit(e);
  return Flow::kNext;
}

// type, window A, window B
Flow CmdEffectTransition(Engine& e) {
  const int32_t type = EvalExpr(e);
  const int32_t a = EvalExpr(e);
  const int32_t b = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return StartTransition(e, type, a, b);
}

// window A, window B, period (ms), step (rows), total height
Flow CmdEffectScroll(Engine& e) {
  int32_t v[5];
  for (int32_t& x : v) x = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return StartScroll(e, v[0], v[1], v[2], v[3], v[4]);
}

Flow CmdExtend00(Engine& e) {
  StepHeader(e);
  const uint8_t sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  switch (sub) {
    case 0:
      return CmdEffectInit(e);
    case 1:
      return CmdEffectTransition(e);
    case 2:
      return CmdEffectScroll(e);
    default:
      ErrorBox(e, "未定義命令です extend00", kBoxOk | kBoxIconWarning);
      SkipRestOfInstruction(e);
      return Flow::kNext;
  }
}

constexpr CommandBinding kBindings[] = {{"extend00", CmdExtend00}};

}  // namespace

std::span<const CommandBinding> EffectCommandBindings() { return kBindings; }
