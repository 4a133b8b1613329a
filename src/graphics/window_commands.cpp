// Commands of the window table: creation, conversion, the text area and the
// user-glyph strip.
#include "graphics/blit.h"
#include "graphics/command_util.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "text/page_wait.h"
#include "text/text_area.h"

namespace {

// Shown by set_window_color when CreateDIB gives up.
const char kMsgCreateFailed[] = "初期化に失敗しました(create_window)";

Flow CmdCreateWindow(Engine& e) {
  int32_t v[8];
  if (!ReadGfxExprs(e, v, 8)) return Flow::kStop;
  // Flag words arrive as signed script values; the cast keeps their bits, so -1 becomes
  // 0xffffffff.
  auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  // The z order is fixed at 0 here. create_window returns 0 only after it has stopped the program;
  // an invalid window number returns 1 and the script goes on.
  return create_window(e, v[0], u(v[1]), 0, v[2], v[3], v[4], v[5], u(v[6]), u(v[7])) ? Flow::kNext : Flow::kStop;
}

// Same as create_window with the z order as an additional third operand, which shifts the later
// ones by one.
Flow CmdCreateWindowZ(Engine& e) {
  int32_t v[9];
  if (!ReadGfxExprs(e, v, 9)) return Flow::kStop;
  auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  return create_window(e, v[0], u(v[1]), u(v[2]), v[3], v[4], v[5], v[6], u(v[7]), u(v[8])) ? Flow::kNext : Flow::kStop;
}

Flow CmdDestroyWindow(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  // A free or invalid window is ignored, so the script needn't check first.
  destroy_window(e, v[0]);
  return Flow::kNext;
}

Flow CmdSetWindowColor(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return Flow::kStop;
  // Must come before CreateDIB, which also returns 0 for an invalid number; that would be taken as
  // a failure and stop the program.
  if (!Win(e, v[0])) return Flow::kNext;
  // The window gets a new, zeroed surface of depth v[1], so its picture is lost and its text area
  // and cursor are reset.
  if (!CreateDIB(e, v[0], e.graphics.palette.current, v[1])) {
    ErrorBox(e, kMsgCreateFailed, kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return Flow::kStop;
  }
  return Flow::kNext;
}

Flow CmdChangeWindow(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return Flow::kStop;
  // 0 means that a copy step has already reported the failure and stopped the program; a window
  // that needs no change returns 1.
  return change_window(e, v[0], v[1]) ? Flow::kNext : Flow::kStop;
}

Flow CmdSetSelectColor(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  // Without the surfaces the script can't continue, so this ends the program rather than the
  // command.
  if (!CreateSelectSurfaces(e, v[0])) {
    FatalStop(e);
    return Flow::kStop;
  }
  return Flow::kNext;
}

Flow CmdSetTextArea(Engine& e) {
  int32_t v[5];
  if (!ReadGfxExprs(e, v, 5)) return Flow::kStop;
  SetTextArea(e, v[0], v[1], v[2], v[3], v[4]);
  return Flow::kNext;
}

Flow CmdTextHome(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  TextHome(e, v[0]);
  return Flow::kNext;
}

Flow CmdClearTextArea(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  ClearTextArea(e, v[0]);
  return Flow::kNext;
}

// Does the work of text_home and then clear_text_area with a single operand.
Flow CmdClearTextHome(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  TextHome(e, v[0]);
  ClearTextArea(e, v[0]);
  return Flow::kNext;
}

Flow CmdMoveTextArea(Engine& e) {
  int32_t v[3];
  if (!ReadGfxExprs(e, v, 3)) return Flow::kStop;
  MoveTextArea(e, v[0], v[1], v[2]);
  return Flow::kNext;
}

Flow CmdMakeUserGlyphs(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return Flow::kStop;
  MakeUserGlyphs(e, v[0]);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"create_window", CmdCreateWindow},
    {"create_window_z", CmdCreateWindowZ},
    {"destroy_window", CmdDestroyWindow},
    {"set_window_color", CmdSetWindowColor},
    {"change_window", CmdChangeWindow},
    {"set_select_color", CmdSetSelectColor},
    {"set_text_area", CmdSetTextArea},
    {"text_home", CmdTextHome},
    {"clear_text_area", CmdClearTextArea},
    {"clear_text_home", CmdClearTextHome},
    {"wait_page", CmdWaitPage},
    {"move_text_area", CmdMoveTextArea},
    {"make_user_glyphs", CmdMakeUserGlyphs},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const CommandBinding> WindowCommandBindings() { return kBindings; }
