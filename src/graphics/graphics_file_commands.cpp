// Graphics to and from files and tables: save_grph (0x0d0), GetCopyPat and
// SetCopyPat (0x0b2, 0x0b3), save_sprite and load_sprite (0x0c3, 0x0c4).
#include <span>

#include "graphics/command_util.h"
#include "graphics/copy_pattern.h"
#include "graphics/save_grph.h"
#include "graphics/sprite_files.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"

namespace {

// Handlers read their operands first and check for a fault before they act, so a bad operand
// leaves files and windows untouched. File names are then expanded into the buffers of
// e.graphics.files, and the save or load works from those buffers. The two save commands end in
// Report, which turns the outcome into a result variable or a program stop; the pattern commands
// and load_sprite have no such variable, so a failure there always goes to Stop.
constexpr int kWarnOk = kBoxOk | kBoxIconWarning;

Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

// The optional result variable: with it failures are silent and reported
// as 1, success as 0; without it a failure stops the program.
int32_t ReadResultVar(Engine& e) { return HasMoreOperands(e) ? EvalVarRef(e) : -2; }

// The value -2 from ReadResultVar means that no variable was given. SetVar can itself fault, so
// even a successful save may return kStop.
Flow Report(Engine& e, int32_t result_var, int ok) {
  if (result_var != -2) {
    SetVar(e, result_var, ok ? 0 : 1);
    return Faulted(e) ? Flow::kStop : Flow::kNext;
  }
  return ok ? Flow::kNext : Stop(e);
}

// dst must hold at least kNameBuffer bytes, since that size is passed as the limit.
void ExpandName(Engine& e, char* dst, const char* src) { ExpandString(e, dst, kNameBuffer, src, kExpandFileName); }

// save_grph: sub-command word 0, window, x, y, width, height, name, [result].
Flow CmdSaveGrph(Engine& e) {
  StepHeader(e);
  const uint32_t sub = ReadWordOperand(e);
  if (Faulted(e)) return Flow::kStop;
  if (sub != 0) {
    ErrorBox(e, "save grph:未定義命令です", kWarnOk);
    // The operands of an unknown sub-command can't be interpreted, so they are skipped to let the
    // program go on with the next instruction.
    SkipRestOfInstruction(e);
    return Flow::kNext;
  }
  int32_t v[5];
  // No check inside the loop: the one after the result variable catches a fault before any of the
  // values is used.
  for (int32_t& x : v) x = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  const int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.graphics.files.save_grph;
  ExpandName(e, buf, name);
  const bool ask = result == -2;
  const SaveGrph r = SaveWindowBmp(e, v[0], {v[1], v[2], v[3], v[4]}, buf, ask);
  // A rectangle without pixels fails as a write would, without a retry.
  if (r == SaveGrph::kNothing) {
    LogWrite(e.log, LogLevel::kWarn, "save_grph: window %d has no pixels at (%d, %d, %d, %d); nothing written", v[0],
             v[1], v[2], v[3], v[4]);
    if (ask) ErrorBox2(e, buf, " が書き込めません", kWarnOk);
  }
  return Report(e, result, r == SaveGrph::kSaved);
}

// kOperation returns nonzero on success and gets the five values in operand order.
template <int (*kOperation)(Engine&, int, int32_t, int32_t, int32_t, int32_t)>
Flow PatternCommand(Engine& e, const char* failure) {
  int32_t v[5];
  if (!ReadGfxExprs(e, v, 5)) return Flow::kStop;
  if (kOperation(e, v[0], v[1], v[2], v[3], v[4])) return Flow::kNext;
  ErrorBox(e, failure, kWarnOk);
  return Stop(e);
}

Flow CmdGetCopyPat(Engine& e) { return PatternCommand<GetCopyPat>(e, "GetCopyPat に失敗しました"); }
Flow CmdSetCopyPat(Engine& e) { return PatternCommand<SetCopyPat>(e, "SetCopyPat に失敗しました"); }

Flow CmdSaveSprite(Engine& e) {
  StepHeader(e);
  const char* header = ReadStrOperand(e);
  const char* data = ReadStrOperand(e);
  const int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  auto& names = e.graphics.files.save_sprite;
  ExpandName(e, names[0], header);
  ExpandName(e, names[1], data);
  return Report(e, result, SaveSpriteMemory(e, names[0], names[1], result == -2));
}

// Any result other than kOk stops the program.
Flow CmdLoadSprite(Engine& e) {
  StepHeader(e);
  const char* header = ReadStrOperand(e);
  const char* data = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  auto& names = e.graphics.files.load_sprite;
  ExpandName(e, names[0], header);
  ExpandName(e, names[1], data);
  return LoadSpriteMemory(e, names[0], names[1]) == SpriteLoad::kOk ? Flow::kNext : Stop(e);
}

constexpr CommandBinding kBindings[] = {
    {"save_grph", CmdSaveGrph},     {"GetCopyPat", CmdGetCopyPat},  {"SetCopyPat", CmdSetCopyPat},
    {"save_sprite", CmdSaveSprite}, {"load_sprite", CmdLoadSprite},
};

}  // namespace

std::span<const CommandBinding> GraphicsFileCommandBindings() { return kBindings; }
