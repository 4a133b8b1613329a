// Commands of the blit family: cls, copy and their variants, refresh_rect
// and line. A transition pushes its run mode and yields.
#include "graphics/blit.h"
#include "graphics/command_util.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"

namespace {

// The colour form and the refresh are template arguments, so one body serves four table entries.
template <ColourForm kForm, Refresh kRefresh>
Flow CmdCls(Engine& e) {
  // Operands in order: effect, colour, window, then x, y, width and height.
  int32_t v[7];
  if (!ReadGfxExprs(e, v, 7)) return Flow::kStop;
  // A non-zero result means Cls has only set up a stepped transition. The mode pushed here does
  // the steps, and the yield lets it run before the next command. The quiet variants pass kNo, so
  // they never take this branch.
  if (Cls(e, v[0], v[1], kForm, {v[2], {v[3], v[4], v[5], v[6]}}, kRefresh)) {
    if (!PushMode(e, RunModeId::kSteppedCls)) return Flow::kStop;
    return Flow::kYield;
  }
  return Flow::kNext;
}

template <ColourForm kForm, Refresh kRefresh>
Flow CmdCopy(Engine& e) {
  // v[0] is the effect, v[1] the key colour, v[2] to v[6] the source window and rectangle, v[7] to
  // v[9] the destination window and point.
  int32_t v[10];
  if (!ReadGfxExprs(e, v, 10)) return Flow::kStop;
  if (CopyRect(e, v[0], v[1], kForm, {v[2], {v[3], v[4], v[5], v[6]}}, {v[7], v[8], v[9]}, kRefresh)) {
    // Without its mode on the stack the transition would have nothing to step it, so a failed push
    // stops the program.
    if (!PushMode(e, RunModeId::kSteppedCopy)) return Flow::kStop;
    return Flow::kYield;
  }
  return Flow::kNext;
}

Flow CmdRefreshRect(Engine& e) {
  int32_t v[5];
  if (!ReadGfxExprs(e, v, 5)) return Flow::kStop;
  RefreshRect(e, {v[0], {v[1], v[2], v[3], v[4]}});
  return Flow::kNext;
}

Flow CmdLine(Engine& e) {
  int32_t v[6];
  if (!ReadGfxExprs(e, v, 6)) return Flow::kStop;
  DrawLine(e, v[0], v[1], v[2], v[3], v[4], v[5]);
  return Flow::kNext;
}

constexpr ColourForm kIndex = ColourForm::kIndex, kColorref = ColourForm::kColorref;
constexpr Refresh kShow = Refresh::kYes, kQuiet = Refresh::kNo;

constexpr CommandBinding kBindings[] = {
    {"cls", CmdCls<kIndex, kShow>},          {"cls_rgb", CmdCls<kColorref, kShow>},
    {"cls_quiet", CmdCls<kIndex, kQuiet>},   {"cls_rgb_quiet", CmdCls<kColorref, kQuiet>},
    {"copy", CmdCopy<kIndex, kShow>},        {"copy_rgb", CmdCopy<kColorref, kShow>},
    {"copy_quiet", CmdCopy<kIndex, kQuiet>}, {"copy_rgb_quiet", CmdCopy<kColorref, kQuiet>},
    {"refresh_rect", CmdRefreshRect},        {"line", CmdLine},
};

}  // namespace

std::span<const CommandBinding> BlitCommandBindings() { return kBindings; }
