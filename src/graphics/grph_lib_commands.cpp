// grph_lib (0x0d1), the graphics library: a sub-command word after the
// header selects the member. Sub-commands 0-34 are the tone, blend and mask
// operations with their operands in the operation's argument order (the
// even one of each pair refreshes the screen, the odd one does not; a "3"
// variant gives levels or weights as three values, first in bits 16-23),
// 35 loads a Grph256 picture into a 24-bit window, 36 the plug-ins. A
// number without a member does nothing and the rest of the instruction is
// skipped.
#include <cstring>
#include <span>

#include "graphics/blit.h"
#include "graphics/picture_grph256_to24.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_info.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/plugins.h"

namespace {

// Reads the member's operands: the levels or weights (kThree: three values
// combined) when it has them, then n expressions. False after a fault.
template <bool kThree>
bool ReadMember(Engine& e, uint32_t* levels, int32_t* v, int n) {
  if (levels) {
    if (kThree) {
      uint32_t a = static_cast<uint32_t>(EvalExpr(e));
      uint32_t b = static_cast<uint32_t>(EvalExpr(e));
      uint32_t c = static_cast<uint32_t>(EvalExpr(e));
      *levels = a * 65536u + b * 256u + c;
    } else {
      *levels = static_cast<uint32_t>(EvalExpr(e));
    }
  }
  for (int i = 0; i < n && !Faulted(e); ++i) v[i] = EvalExpr(e);
  return !Faulted(e);
}

Flow Done(Engine& e) { return Faulted(e) || e.runtime.stopping ? Flow::kStop : Flow::kNext; }

WinRect R(const int32_t* v, int32_t w, int32_t h) { return {v[0], {v[1], v[2], w, h}}; }
WinPoint P(const int32_t* v) { return {v[0], v[1], v[2]}; }

// levels, A, ax, ay, w, h, D, dx, dy
template <bool kThree, Refresh kRefresh>
Flow CmdToneCopy(Engine& e) {
  uint32_t l = 0;
  int32_t v[8];
  if (!ReadMember<kThree>(e, &l, v, 8)) return Flow::kStop;
  ToneCopy(e, l, R(v, v[3], v[4]), P(v + 5), kRefresh);
  return Done(e);
}

// levels, key, A, ax, ay, w, h, D, dx, dy
template <bool kThree, Refresh kRefresh>
Flow CmdToneUnderKey(Engine& e) {
  uint32_t l = 0;
  int32_t v[9];
  if (!ReadMember<kThree>(e, &l, v, 9)) return Flow::kStop;
  ToneUnderKey(e, l, v[0], R(v + 1, v[4], v[5]), P(v + 6), kRefresh);
  return Done(e);
}

// levels, tone key, key, A, ax, ay, w, h, D, dx, dy
template <bool kThree, Refresh kRefresh>
Flow CmdToneKeyCopy(Engine& e) {
  uint32_t l = 0;
  int32_t v[10];
  if (!ReadMember<kThree>(e, &l, v, 10)) return Flow::kStop;
  ToneKeyCopy(e, l, v[0], v[1], R(v + 2, v[5], v[6]), P(v + 7), kRefresh);
  return Done(e);
}

// levels, key1, key2, A, ax, ay, B, bx, by, w, h, D, dx, dy
template <bool kThree, Refresh kRefresh>
Flow CmdToneCompose(Engine& e) {
  uint32_t l = 0;
  int32_t v[13];
  if (!ReadMember<kThree>(e, &l, v, 13)) return Flow::kStop;
  ToneCompose(e, l, v[0], v[1], R(v + 2, v[8], v[9]), P(v + 5), P(v + 10), kRefresh);
  return Done(e);
}

// A, ax, ay, K, kx, ky, w, h, D, dx, dy
template <Refresh kRefresh>
Flow CmdCmpCopy(Engine& e) {
  int32_t v[11];
  if (!ReadMember<false>(e, nullptr, v, 11)) return Flow::kStop;
  CmpCopy(e, R(v, v[6], v[7]), P(v + 3), P(v + 8), kRefresh);
  return Done(e);
}

// weights, A, ax, ay, B, bx, by, w, h, D, dx, dy
template <bool kThree, Refresh kRefresh>
Flow CmdBlendCopy(Engine& e) {
  uint32_t l = 0;
  int32_t v[11];
  if (!ReadMember<kThree>(e, &l, v, 11)) return Flow::kStop;
  BlendCopy(e, l, R(v, v[6], v[7]), P(v + 3), P(v + 8), kRefresh);
  return Done(e);
}

// A, ax, ay, B, bx, by, M, mx, my, w, h, D, dx, dy
template <Refresh kRefresh>
Flow CmdMaskBlend(Engine& e) {
  int32_t v[14];
  if (!ReadMember<false>(e, nullptr, v, 14)) return Flow::kStop;
  MaskBlend(e, R(v, v[9], v[10]), P(v + 3), P(v + 6), P(v + 11), kRefresh);
  return Done(e);
}

// ch, then as MaskBlend
template <Refresh kRefresh>
Flow CmdMaskBlendChannel(Engine& e) {
  int32_t v[15];
  if (!ReadMember<false>(e, nullptr, v, 15)) return Flow::kStop;
  MaskBlendChannel(e, v[0], R(v + 1, v[10], v[11]), P(v + 4), P(v + 7), P(v + 12), kRefresh);
  return Done(e);
}

// chA, A, ax, ay, chB, B, bx, by, w, h, chD, D, dx, dy
template <Refresh kRefresh>
Flow CmdMaskMin(Engine& e) {
  int32_t v[14];
  if (!ReadMember<false>(e, nullptr, v, 14)) return Flow::kStop;
  MaskMin(e, v[0], R(v + 1, v[8], v[9]), v[4], P(v + 5), v[10], P(v + 11), kRefresh);
  return Done(e);
}

// chA, A, ax, ay, w, h, chD, D, dx, dy
template <Refresh kRefresh>
Flow CmdMaskMinInPlace(Engine& e) {
  int32_t v[10];
  if (!ReadMember<false>(e, nullptr, v, 10)) return Flow::kStop;
  MaskMinInPlace(e, v[0], R(v + 1, v[4], v[5]), v[6], P(v + 7), kRefresh);
  return Done(e);
}

// A, ax, ay, w, h, D, dx, dy
Flow CmdShowRectOn(Engine& e) {
  int32_t v[8];
  if (!ReadMember<false>(e, nullptr, v, 8)) return Flow::kStop;
  ShowRectOn(e, R(v, v[3], v[4]), P(v + 5));
  return Done(e);
}

// A, ax, ay, B, bx, by, w, h, D, dx, dy
template <Refresh kRefresh>
Flow CmdSelfBlend(Engine& e) {
  int32_t v[11];
  if (!ReadMember<false>(e, nullptr, v, 11)) return Flow::kStop;
  SelfBlend(e, R(v, v[6], v[7]), P(v + 3), P(v + 8), kRefresh);
  return Done(e);
}

// A, ax, ay, w, h, D, dx, dy
template <Refresh kRefresh>
Flow CmdSelfBlendInPlace(Engine& e) {
  int32_t v[8];
  if (!ReadMember<false>(e, nullptr, v, 8)) return Flow::kStop;
  SelfBlendInPlace(e, R(v, v[3], v[4]), P(v + 5), kRefresh);
  return Done(e);
}

// window, key, placement, x, y, name, [four variables: x, y, width, height]
Flow CmdLoadGrph256To24(Engine& e) {
  int32_t v[5];
  if (!ReadMember<false>(e, nullptr, v, 5)) return Flow::kStop;
  const char* name = ReadStrOperand(e);
  int32_t out[4] = {-1, -1, -1, -1};
  for (int i = 0; i < 4 && HasMoreOperands(e) && !Faulted(e); ++i) out[i] = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.graphics.pictures.name_grph24b;
  ExpandString(e, buf, kNameBuffer, name, kExpandFileName);
  PixelRect r;
  if (!LoadGrph256To24(e, v[0], v[1], v[2], v[3], v[4], buf, &r)) {
    FatalStop(e);
    return Flow::kStop;
  }
  const int32_t got[4] = {r.x, r.y, r.w, r.h};
  for (int i = 0; i < 4; ++i)
    if (out[i] >= 0) SetVar(e, out[i], got[i]);
  return Done(e);
}

// _load_plugins (36): the plug-in table, built anew from the game folder.
Flow CmdLoadPlugins(Engine& e) {
  LoadPlugins(e);
  SkipRestOfInstruction(e);
  return Flow::kNext;
}

struct SubCommandBinding {
  const char* name;
  CommandHandler handler;
};

constexpr Refresh kOn = Refresh::kYes, kOff = Refresh::kNo;

constexpr SubCommandBinding kGrphLibSubCommands[] = {
    {"_tone_copy", CmdToneCopy<false, kOn>},
    {"_tone_copy_quiet", CmdToneCopy<false, kOff>},
    {"_tone_copy3", CmdToneCopy<true, kOn>},
    {"_tone_copy3_quiet", CmdToneCopy<true, kOff>},
    {"_tone_under_key", CmdToneUnderKey<false, kOn>},
    {"_tone_under_key_quiet", CmdToneUnderKey<false, kOff>},
    {"_tone_under_key3", CmdToneUnderKey<true, kOn>},
    {"_tone_under_key3_quiet", CmdToneUnderKey<true, kOff>},
    {"_tone_key_copy", CmdToneKeyCopy<false, kOn>},
    {"_tone_key_copy_quiet", CmdToneKeyCopy<false, kOff>},
    {"_tone_key_copy3", CmdToneKeyCopy<true, kOn>},
    {"_tone_key_copy3_quiet", CmdToneKeyCopy<true, kOff>},
    {"_tone_compose", CmdToneCompose<false, kOn>},
    {"_tone_compose_quiet", CmdToneCompose<false, kOff>},
    {"_tone_compose3", CmdToneCompose<true, kOn>},
    {"_tone_compose3_quiet", CmdToneCompose<true, kOff>},
    {"_cmp_copy", CmdCmpCopy<kOn>},
    {"_cmp_copy_quiet", CmdCmpCopy<kOff>},
    {"_blend_copy", CmdBlendCopy<false, kOn>},
    {"_blend_copy_quiet", CmdBlendCopy<false, kOff>},
    {"_blend_copy3", CmdBlendCopy<true, kOn>},
    {"_blend_copy3_quiet", CmdBlendCopy<true, kOff>},
    {"_mask_blend", CmdMaskBlend<kOn>},
    {"_mask_blend_quiet", CmdMaskBlend<kOff>},
    {"_mask_blend_channel", CmdMaskBlendChannel<kOn>},
    {"_mask_blend_channel_quiet", CmdMaskBlendChannel<kOff>},
    {"_mask_min", CmdMaskMin<kOn>},
    {"_mask_min_quiet", CmdMaskMin<kOff>},
    {"_mask_min_in_place", CmdMaskMinInPlace<kOn>},
    {"_mask_min_in_place_quiet", CmdMaskMinInPlace<kOff>},
    {"_show_rect_on", CmdShowRectOn},
    {"_self_blend", CmdSelfBlend<kOn>},
    {"_self_blend_quiet", CmdSelfBlend<kOff>},
    {"_self_blend_in_place", CmdSelfBlendInPlace<kOn>},
    {"_self_blend_in_place_quiet", CmdSelfBlendInPlace<kOff>},
    {"_load_grph256_to24", CmdLoadGrph256To24},
    {"_load_plugins", CmdLoadPlugins},
};

Flow CmdGrphLib(Engine& e) {
  StepHeader(e);
  const uint32_t sub = ReadWordOperand(e);
  if (Faulted(e)) return Flow::kStop;
  if (sub <= 0x7fff)
    if (const CommandInfo* c = FindCommand(e.script.exec.opcode, static_cast<int>(sub)))
      for (const SubCommandBinding& row : kGrphLibSubCommands)
        if (std::strcmp(row.name, c->name) == 0) return row.handler(e);
  SkipRestOfInstruction(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {{"grph_lib", CmdGrphLib}};

}  // namespace

std::span<const CommandBinding> GrphLibCommandBindings() { return kBindings; }
