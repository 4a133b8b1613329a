// Commands of the blit family: cls, copy and their variants, refresh_rect
// and line. A transition pushes its run mode and yields.
#include "graphics/blit.h"
#include "graphics/command_util.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"

namespace {

template <int kColorref, int kRefresh>
Flow CmdCls(Engine& e) {
  int32_t v[7];
  if (!ReadGfxExprs(e, v, 7)) return Flow::kStop;
  if (Cls(e, v[0], v[1], kColorref, v[2], v[3], v[4], v[5], v[6], kRefresh)) {
    if (!PushMode(e, RunModeId::kSteppedCls)) return Flow::kStop;
    return Flow::kYield;
  }
  return Flow::kNext;
}

template <int kColorref, int kRefresh>
Flow CmdCopy(Engine& e) {
  int32_t v[10];
  if (!ReadGfxExprs(e, v, 10)) return Flow::kStop;
  if (CopyRect(e, v[0], v[1], kColorref, v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], kRefresh)) {
    if (!PushMode(e, RunModeId::kSteppedCopy)) return Flow::kStop;
    return Flow::kYield;
  }
  return Flow::kNext;
}

Flow CmdRefreshRect(Engine& e) {
  int32_t v[5];
  if (!ReadGfxExprs(e, v, 5)) return Flow::kStop;
  RefreshRect(e, v[0], v[1], v[2], v[3], v[4]);
  return Flow::kNext;
}

Flow CmdLine(Engine& e) {
  int32_t v[6];
  if (!ReadGfxExprs(e, v, 6)) return Flow::kStop;
  DrawLine(e, v[0], v[1], v[2], v[3], v[4], v[5]);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"cls", CmdCls<0, 1>},
    {"cls_rgb", CmdCls<1, 1>},
    {"cls_quiet", CmdCls<0, 0>},
    {"cls_rgb_quiet", CmdCls<1, 0>},
    {"copy", CmdCopy<0, 1>},
    {"copy_rgb", CmdCopy<1, 1>},
    {"copy_quiet", CmdCopy<0, 0>},
    {"copy_rgb_quiet", CmdCopy<1, 0>},
    {"refresh_rect", CmdRefreshRect},
    {"line", CmdLine},
};

}  // namespace

std::span<const CommandBinding> BlitCommandBindings() { return kBindings; }
