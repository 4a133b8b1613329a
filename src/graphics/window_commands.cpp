// Commands of the window table: creation, conversion, the text area and the
// user-glyph strip.
#include "graphics/blit.h"
#include "graphics/command_util.h"
#include "graphics/text_area.h"
#include "graphics/window_table.h"
#include "platform/host.h"
#include "runtime/error_box.h"
#include "script/command_table.h"

namespace {

const char kMsgCreateFailed[] = "初期化に失敗しました(create_window)";

int CmdCreateWindow(Engine& e) {
  int32_t v[8];
  if (!ReadGfxExprs(e, v, 8)) return -1;
  auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  return create_window(e, v[0], u(v[1]), 0, v[2], v[3], v[4], v[5], u(v[6]), u(v[7])) ? 0 : -1;
}

int CmdCreateWindowZ(Engine& e) {
  int32_t v[9];
  if (!ReadGfxExprs(e, v, 9)) return -1;
  auto u = [](int32_t x) { return static_cast<uint32_t>(x); };
  return create_window(e, v[0], u(v[1]), u(v[2]), v[3], v[4], v[5], v[6], u(v[7]), u(v[8])) ? 0 : -1;
}

int CmdDestroyWindow(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return -1;
  destroy_window(e, v[0]);
  return 0;
}

int CmdSetWindowColor(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return -1;
  if (!Win(e, v[0])) return 0;
  if (!CreateDIB(e, v[0], e.graphics.palette.current, v[1])) {
    ErrorBox(e, kMsgCreateFailed, kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return -1;
  }
  return 0;
}

int CmdChangeWindow(Engine& e) {
  int32_t v[2];
  if (!ReadGfxExprs(e, v, 2)) return -1;
  return change_window(e, v[0], v[1]) ? 0 : -1;
}

int CmdSetSelectColor(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return -1;
  if (!CreateSelectSurfaces(e, v[0])) {
    FatalStop(e);
    return -1;
  }
  return 0;
}

int CmdSetTextArea(Engine& e) {
  int32_t v[5];
  if (!ReadGfxExprs(e, v, 5)) return -1;
  SetTextArea(e, v[0], v[1], v[2], v[3], v[4]);
  return 0;
}

int CmdTextHome(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return -1;
  TextHome(e, v[0]);
  return 0;
}

int CmdClearTextArea(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return -1;
  ClearTextArea(e, v[0]);
  return 0;
}

int CmdClearTextHome(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return -1;
  TextHome(e, v[0]);
  ClearTextArea(e, v[0]);
  return 0;
}

int CmdMoveTextArea(Engine& e) {
  int32_t v[3];
  if (!ReadGfxExprs(e, v, 3)) return -1;
  MoveTextArea(e, v[0], v[1], v[2]);
  return 0;
}

int CmdMakeUserGlyphs(Engine& e) {
  int32_t v[1];
  if (!ReadGfxExprs(e, v, 1)) return -1;
  MakeUserGlyphs(e, v[0]);
  return 0;
}

}  // namespace

void RegisterWindowCommands(CommandTable& t) {
  t.handler[0x002] = CmdCreateWindow;
  t.handler[0x0a0] = CmdCreateWindowZ;
  t.handler[0x003] = CmdDestroyWindow;
  t.handler[0x0a4] = CmdSetWindowColor;
  t.handler[0x0b1] = CmdChangeWindow;
  t.handler[0x0c9] = CmdSetSelectColor;
  t.handler[0x00a] = CmdSetTextArea;
  t.handler[0x00e] = CmdTextHome;
  t.handler[0x00f] = CmdClearTextArea;
  t.handler[0x010] = CmdClearTextHome;
  t.handler[0x0d9] = CmdMoveTextArea;
  t.handler[0x064] = CmdMakeUserGlyphs;
}
