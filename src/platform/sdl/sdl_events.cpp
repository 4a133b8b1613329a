// SDL events to host events for the main window.
#include "platform/sdl/sdl_host_impl.h"
#include "platform/sdl/sdl_keymap.h"

namespace {

bool ButtonOf(Uint8 sdl_button, int32_t* button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      *button = kMouseLeft;
      return true;
    case SDL_BUTTON_RIGHT:
      *button = kMouseRight;
      return true;
    case SDL_BUTTON_MIDDLE:
      *button = kMouseMiddle;
      return true;
    default:
      return false;
  }
}

}  // namespace

void SdlHost::PumpSdl() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Translate(ev);
}

void SdlHost::MapPointer(int wx, int wy, int* x, int* y) const {
  if (!window_) {
    *x = wx;
    *y = wy;
    return;
  }
  // Into the client space the engine set (window 0 times the zoom); the
  // engine divides by the zoom itself.
  PictureSize client{logical_w_, logical_h_};
  WindowToPicture(PictureInWindow(), client, wx, wy, x, y);
}

bool SdlHost::PlayerKey(const SDL_KeyboardEvent& key) {
  SDL_Scancode sc = key.keysym.scancode;
  if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return false;
  if (key.type == SDL_KEYUP) {
    if (!key_used_[sc]) return false;
    key_used_[sc] = false;
    return true;
  }
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  bool shot = sc == SDL_SCANCODE_F12 || sc == SDL_SCANCODE_PRINTSCREEN;
  bool quit = sc == SDL_SCANCODE_Q && ctrl && !alt;
  if (!(enter && alt) && !shot && !quit) return false;
  key_used_[sc] = true;
  if (key.repeat) return true;
  if (shot) {
    SaveScreenshot(nullptr);
  } else if (quit) {
    HostEvent ev;
    ev.kind = HostEventKind::kQuit;
    ev.code = kQuitAsk;
    Enqueue(ev);
  } else {
    ToggleFullscreen();
    // The game's own full-screen state follows the player's key.
    HostEvent ev;
    ev.kind = HostEventKind::kFullScreen;
    ev.code = fullscreen_ ? 1 : 0;
    Enqueue(ev);
  }
  return true;
}

void SdlHost::Translate(const SDL_Event& ev) {
  HostEvent out;
  // Window 0 events without a window id come from tools that inject them.
  auto ours = [this](Uint32 id) { return window_ && (id == window_id_ || id == 0); };
  if (MonitorEvent(ev)) return;
  switch (ev.type) {
    case SDL_QUIT:
      // A signal or the session ending: the run ends in order.
      if (window_ && !destroy_pending_) {
        out.kind = HostEventKind::kQuit;
        out.code = kQuitNow;
        break;
      }
      if (!window_) PostQuit(0);
      return;
    case SDL_WINDOWEVENT:
      if (!ours(ev.window.windowID)) return;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out.kind = HostEventKind::kClose;
          break;
        case SDL_WINDOWEVENT_MAXIMIZED:
          // The window is the player's: it maximises and the picture fits it;
          // the script's menu event still hears of the request.
          out.kind = HostEventKind::kMaximize;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          frame_dirty_ = true;
          // Full screen is the player's view; the game's window keeps its size.
          if (fullscreen_) return;
          // The client area is below the menu bar.
          if (ev.window.data1 == last_resize_w_ && ev.window.data2 - BarHeight() == last_resize_h_) return;
          last_resize_w_ = ev.window.data1;
          last_resize_h_ = ev.window.data2 - BarHeight();
          // The player sized the window: the engine hears the size and sets
          // its zoom from it; the window keeps the player's size whatever the
          // engine snaps it to, and the picture is placed in it by the scale
          // mode, smaller than the game too.
          user_sized_ = true;
          out.kind = HostEventKind::kResize;
          out.x = ev.window.data1;
          out.y = ev.window.data2 - BarHeight();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          frame_dirty_ = true;
          out.kind = HostEventKind::kPaint;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out.kind = HostEventKind::kFocusIn;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out.kind = HostEventKind::kFocusOut;
          break;
        default:
          return;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!ours(ev.key.windowID) || PlayerKey(ev.key)) return;
      if (int key = MenuKey(ev.key)) {
        RunMenus(nullptr, key);
        return;
      }
      out.code = ScancodeToVk(ev.key.keysym.scancode);
      if (out.code == 0) return;
      out.kind = ev.type == SDL_KEYDOWN ? HostEventKind::kKeyDown : HostEventKind::kKeyUp;
      out.repeat = ev.type == SDL_KEYDOWN && ev.key.repeat != 0;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (!ours(ev.button.windowID) || !ButtonOf(ev.button.button, &out.code)) return;
      // A press on the menu bar opens the menus; the game sees none of it.
      if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.y < BarHeight() && box_depth_ == 0) {
        if (ev.button.button == SDL_BUTTON_LEFT) RunMenus(&ev, 0);
        return;
      }
      out.kind = ev.type == SDL_MOUSEBUTTONDOWN ? HostEventKind::kMouseDown : HostEventKind::kMouseUp;
      MapPointer(ev.button.x, ev.button.y, &out.x, &out.y);
      break;
    case SDL_MOUSEMOTION:
      if (!ours(ev.motion.windowID)) return;
      out.kind = HostEventKind::kMouseMove;
      MapPointer(ev.motion.x, ev.motion.y, &out.x, &out.y);
      break;
    case SDL_MOUSEWHEEL: {
      if (!ours(ev.wheel.windowID)) return;
      int notches = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
      if (notches == 0) return;
      if (notches > 1000) notches = 1000;
      if (notches < -1000) notches = -1000;
      out.kind = HostEventKind::kMouseWheel;
      out.code = notches * 120;
      int wx = 0, wy = 0;
      SDL_GetMouseState(&wx, &wy);
      MapPointer(wx, wy, &out.x, &out.y);
      break;
    }
    default:
      return;
  }
  Enqueue(out);
}
