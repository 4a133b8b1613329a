// Palette commands 0x100-0x119. A run of consecutive palette commands is
// realised once, by the last of them.
#include "graphics/command_util.h"
#include "graphics/palette.h"
#include "script/command_table.h"

namespace {

// After the operands: apply now unless the next instruction is another
// palette command of 0x100-0x10f.
void ApplyUnlessBatched(Engine& e) {
  // The program counter must already stand behind this command's operands, as the next two bytes
  // are read as the following opcode. If fewer than two remain, the palette is applied. Opcodes
  // from 0x110 up do not hold it back either, so they run with the colours already shown.
  const ExecState& x = e.script.exec;
  if (x.base && LeFits(TextBytes(x), x.pc, 2)) {
    uint32_t next = Le16(TextBytes(x), x.pc);
    if (next >= 0x100 && next <= 0x10f) return;
  }
  ApplyPalette(e);
}

// Each part is expected in 0-255, since a larger value is or-ed into the neighbouring byte.
uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

Flow CmdApplyPalette(Engine& e) {
  StepHeader(e);
  ApplyPalette(e);
  return Flow::kNext;
}

template <bool kApply>
Flow CmdSetPaletteRgb(Engine& e) {
  int32_t v[4];
  if (!ReadGfxExprs(e, v, 4)) return Flow::kStop;
  SetPaletteEntry(e, v[0], Rgb(v[1], v[2], v[3]));
  // Without kApply only the tables change, and the windows keep their colours until some later
  // ApplyPalette.
  if (kApply) ApplyUnlessBatched(e);
  return Flow::kNext;
}

template <bool kApply>
Flow CmdSetPaletteColorref(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return Flow::kStop;
  // The operand has red in its low byte: 0x0000ff is stored as 0xff0000.
  SetPaletteEntry(e, v[0], SwapRedBlue(static_cast<uint32_t>(v[1])));
  if (kApply) ApplyUnlessBatched(e);
  return Flow::kNext;
}

Flow CmdSetPaletteLevel(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  // The level has to be in its variable first, because ApplyPaletteLevel reads it from there. A
  // fault in the store leaves the colours alone.
  SetVar(e, kVarPaletteLevel, v[0]);
  if (Faulted(e)) return Flow::kStop;
  ApplyPaletteLevel(e);
  ApplyUnlessBatched(e);
  return Flow::kNext;
}

Flow CmdWaitPaletteFade(Engine& e) {
  ExecState& x = e.script.exec;
  if (!PaletteFadeDone(e)) {
    // Pointing back at this instruction makes it run again after the yield, so the fade is tested
    // anew each time until it is done.
    x.pc = x.instr;
    return Flow::kYield;
  }
  // No operands were read here, so the whole instruction is stepped over by its size. This must
  // come before ApplyUnlessBatched, which looks at the opcode at pc.
  x.pc = x.instr + x.isize;
  ApplyUnlessBatched(e);
  return Flow::kYield;
}

Flow CmdGetPaletteRgb(Engine& e) {
  StepHeader(e);
  // The three references are read left to right, in operand order. All operands are consumed
  // before the index is checked, so an index out of range leaves the variables alone and the
  // script goes on behind the instruction.
  int32_t r = EvalVarRef(e), g = EvalVarRef(e), b = EvalVarRef(e);
  int32_t i = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (i < 0 || i > 255) return Flow::kNext;
  // This is the base colour, so a script reads back what was set, whatever the fade level.
  uint32_t c = e.graphics.palette.base[i];
  SetVar(e, r, static_cast<int32_t>((c >> 16) & 0xff));
  SetVar(e, g, static_cast<int32_t>((c >> 8) & 0xff));
  SetVar(e, b, static_cast<int32_t>(c & 0xff));
  return Flow::kNext;
}

Flow CmdGetPaletteColorref(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t i = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (i < 0 || i > 255) return Flow::kNext;
  SetVar(e, v, static_cast<int32_t>(SwapRedBlue(e.graphics.palette.base[i])));
  return Flow::kNext;
}

Flow CmdSetPaletteFlag(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return Flow::kStop;
  // The shown colour does not change here; the new flag counts from the next level change or the
  // next store to this entry.
  if (v[0] >= 0 && v[0] <= 255) e.graphics.palette.fade_flags[v[0]] = static_cast<uint8_t>(v[1]);
  return Flow::kNext;
}

Flow CmdGetPaletteFlag(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t i = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (i < 0 || i > 255) return Flow::kNext;
  // The flag is read back as a signed byte: one stored as 255 returns -1.
  SetVar(e, v, static_cast<int8_t>(e.graphics.palette.fade_flags[i]));
  return Flow::kNext;
}

// Entries past 255 are ignored, so the loop ends there.
template <bool kApply>
Flow CmdSetPaletteVars(Engine& e) {
  int32_t v[3];
  if (!ReadGfxExprs(e, v, 3)) return Flow::kStop;
  // The sums are 64-bit, so a large start index cannot wrap round. A negative start still reads
  // its variables, but SetPaletteEntry drops those entries: start -2 and count 5 fill entries 0 to
  // 2 from the third variable on.
  for (int64_t k = 0; k < v[2] && int64_t{v[0]} + k <= 255; ++k) {
    int64_t i = int64_t{v[0]} + k;
    int32_t c = GetVar(e, int64_t{v[1]} + k);
    // Entries stored before the fault keep their new colours, but nothing is applied.
    if (Faulted(e)) return Flow::kStop;
    SetPaletteEntry(e, i, SwapRedBlue(static_cast<uint32_t>(c)));
  }
  if (kApply) ApplyUnlessBatched(e);
  return Flow::kNext;
}

Flow CmdGetPaletteVars(Engine& e) {
  int32_t v[3];
  if (!ReadGfxExprs(e, v, 3)) return Flow::kStop;
  for (int64_t k = 0; k < v[2] && int64_t{v[1]} + k <= 255; ++k) {
    int64_t i = int64_t{v[1]} + k;
    // Skipping without ending the loop keeps variable v[0] + k paired with entry v[1] + k.
    if (i < 0) continue;
    SetVar(e, int64_t{v[0]} + k, static_cast<int32_t>(SwapRedBlue(e.graphics.palette.base[i])));
    if (Faulted(e)) return Flow::kStop;
  }
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"apply_palette", CmdApplyPalette},
    {"set_palette_rgb", CmdSetPaletteRgb<true>},
    {"set_palette_colorref", CmdSetPaletteColorref<true>},
    {"set_palette_level", CmdSetPaletteLevel},
    {"wait_palette_fade", CmdWaitPaletteFade},
    {"store_palette_rgb", CmdSetPaletteRgb<false>},
    {"store_palette_colorref", CmdSetPaletteColorref<false>},
    {"get_palette_rgb", CmdGetPaletteRgb},
    {"get_palette_colorref", CmdGetPaletteColorref},
    {"set_palette_flag", CmdSetPaletteFlag},
    {"get_palette_flag", CmdGetPaletteFlag},
    {"set_palette_vars", CmdSetPaletteVars<true>},
    {"store_palette_vars", CmdSetPaletteVars<false>},
    {"get_palette_vars", CmdGetPaletteVars},
};

}  // namespace

// The span refers to a static table, so it stays valid for the whole run.
std::span<const CommandBinding> PaletteCommandBindings() { return kBindings; }
