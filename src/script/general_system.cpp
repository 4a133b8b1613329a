// The message box, the pointer and keys, other windows and system values.
#include <strings.h>

#include <cstring>

#include "graphics/window_table.h"
#include "platform/host.h"
#include "platform/vk.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/general_util.h"
#include "script/input.h"

using general::Store;

namespace {

const char* const kSubWinClass = "QELBO_SubWin";

// The script's box type reduced to what a box can safely be: a known button
// set and icon. Default-button, modality and placement bits are dropped; an
// unknown button set becomes its nearest known one or plain OK.
int SafeBoxType(int32_t type) {
  int buttons = type & kBoxButtonMask;
  int icon = type & kBoxIconMask;
  if (buttons == 6)
    buttons = kBoxRetryCancel;  // cancel / try again / continue
  else if (buttons > kBoxRetryCancel)
    buttons = kBoxOk;
  if (icon > kBoxIconInfo) icon = 0;
  return buttons | icon;
}

Flow CmdMessageBox(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t type = EvalExpr(e);
  const char* text = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, sizeof e.script.vars.work_buffer, text, kExpandFileName);
  if (!PushMode(e, RunModeId::kHalt)) return Flow::kStop;
  int answer = e.host.boxes->MessageBox(buf, GameCaption(e), SafeBoxType(type));
  if (!PopMode(e)) return Flow::kStop;
  if (Store(e, v, answer) == Flow::kStop) return Flow::kStop;
  // kBoxRelease waits for the release of the button that closed the box.
  FlushInput(e);
  if (!PushReleaseWait(e, RunModeId::kBoxRelease)) return Flow::kStop;
  return Flow::kNext;
}

Flow CmdGetDesktopSize(Engine& e) {
  StepHeader(e);
  int32_t w = EvalVarRef(e);
  int32_t h = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  FrameMetrics m = e.host.window->GetFrameMetrics();
  if (Store(e, w, m.cx_fullscreen) == Flow::kStop) return Flow::kStop;
  return Store(e, h, m.cy_fullscreen);
}

// The system values a game can ask for, by their documented indexes; any
// other index reads 0.
int32_t SystemMetric(Engine& e, int32_t index) {
  FrameMetrics m = e.host.window->GetFrameMetrics();
  switch (index) {
    case 0:
    case 16:
    case 61:
      return m.cx_fullscreen;  // screen, full-screen client, maximised
    case 1:
    case 17:
    case 62:
      return m.cy_fullscreen;
    case 4:
      return m.cy_caption;
    case 5:
      return m.cx_border;
    case 6:
      return m.cy_border;
    case 7:
      return m.cx_dlgframe;
    case 8:
      return m.cy_dlgframe;
    case 11:
    case 12:
    case 13:
    case 14:
      return 32;  // icon and cursor sizes
    case 15:
      return m.cy_menu;
    case 19:
      return 1;  // a mouse is present
    case 23:
      return e.runtime.window.buttons_swapped;
    case 32:
      return m.cx_frame;
    case 33:
      return m.cy_frame;
    case 42:
      return 1;  // double-byte characters
    case 43:
      return 3;  // mouse buttons
    case 75:
      return 1;  // a wheel
    default:
      return 0;
  }
}

Flow CmdGetSystemMetrics(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t index = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, SystemMetric(e, index));
}

Flow CmdGetCursorPos(Engine& e) {
  StepHeader(e);
  int32_t vx = EvalVarRef(e);
  int32_t vy = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  int x = 0, y = 0;
  e.host.events->PointerPos(&x, &y);
  if (Store(e, vx, x) == Flow::kStop) return Flow::kStop;
  return Store(e, vy, y);
}

// The host moves the pointer only inside the game's own view.
Flow CmdSetCursorPos(Engine& e) {
  StepHeader(e);
  int32_t x = EvalExpr(e);
  int32_t y = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (!e.host.events->SetPointerPos(x, y)) ++e.script.general.pointer_moves_refused;
  return Flow::kNext;
}

// Only the game's own input: the host's state of its keys and buttons.
Flow CmdGetKeyState(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t k = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  int32_t vk = k == 1 ? e.runtime.window.primary_button : k == 2 ? e.runtime.window.secondary_button : k;
  bool down = vk > 0 && vk < 256 && e.host.events->KeyIsDown(vk);
  return Store(e, v, down ? 128 : 0);
}

// Client coordinates of the main window are the screen's.
Flow CmdClientToScreen(Engine& e) {
  StepHeader(e);
  int32_t vx = EvalVarRef(e);
  int32_t vy = EvalVarRef(e);
  int32_t x = EvalExpr(e);
  int32_t y = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (Store(e, vx, x) == Flow::kStop) return Flow::kStop;
  return Store(e, vy, y);
}

// The handle of one of the game's own windows with this class and title
// (empty: any), or 0. The main window's class and caption are setting 1;
// display windows have the class "QELBO_SubWin" and no caption.
int32_t FindGameWindow(Engine& e, const char* cls, const char* title) {
  const char* caption = GameCaption(e);
  bool any_class = cls[0] == 0;
  bool any_title = title[0] == 0;
  if ((any_class || strcasecmp(cls, caption) == 0) && (any_title || std::strcmp(title, caption) == 0) &&
      e.host.window->HasMainWindow())
    return static_cast<int32_t>(e.graphics.main_hwnd);
  if ((any_class || strcasecmp(cls, kSubWinClass) == 0) && any_title) {
    for (int n = 1; n < kWindowCount; ++n) {
      const SubWin& w = e.graphics.windows[n];
      if (w.surface && IsRealWindow(w) && w.hwnd) return static_cast<int32_t>(w.hwnd);
    }
  }
  return 0;
}

Flow CmdFindWindow(Engine& e) {
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  const char* cls = ReadStrOperand(e);
  const char* title = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  VarState& s = e.script.vars;
  ExpandString(e, s.work_buffer2, sizeof s.work_buffer2, cls, kExpandFileName);
  ExpandString(e, s.work_buffer3, sizeof s.work_buffer3, title, kExpandFileName);
  return Store(e, v, FindGameWindow(e, s.work_buffer2, s.work_buffer3));
}

constexpr CommandBinding kBindings[] = {
    {"message_box", CmdMessageBox},
    {"find_window", CmdFindWindow},
    {"get_desktop_size", CmdGetDesktopSize},
    {"get_cursor_pos", CmdGetCursorPos},
    {"set_cursor_pos", CmdSetCursorPos},
    {"get_key_state", CmdGetKeyState},
    {"client_to_screen", CmdClientToScreen},
    {"screen_to_client", CmdClientToScreen},
    {"get_system_metrics", CmdGetSystemMetrics},
};

}  // namespace

std::span<const CommandBinding> GeneralSystemCommandBindings() { return kBindings; }
