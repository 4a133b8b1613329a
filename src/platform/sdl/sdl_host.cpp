#include "platform/sdl/sdl_host.h"

#include "platform/logger.h"
#include "platform/sdl/sdl_host_impl.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/vk.h"

std::unique_ptr<Host> CreateSdlHost(Logger* log) { return CreateSdlHost(log, PresentOptions{}); }

namespace {

bool Set(const char* name) {
  const char* v = SDL_getenv(name);
  return v && v[0];
}

// SDL's drivers that show nothing: a run under them has no one to answer a box.
bool Invisible(const char* driver) {
  return driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

}  // namespace

std::unique_ptr<Host> CreateSdlHost(Logger* log, const PresentOptions& present) {
  // The close box is the script's business (a menu event), never a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Without a driver asked for, only the displays the session names are
  // tried: SDL would otherwise fall back to its invisible offscreen driver,
  // and the display libraries print their own complaints.
  bool chosen = Set("SDL_VIDEODRIVER");
  if (!chosen) {
    bool x11 = Set("DISPLAY"), wayland = Set("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
      if (log) LogWrite(*log, LogLevel::kInfo, "sdl: no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    // The player says it once; the reason is for the log.
    if (log) LogWrite(*log, LogLevel::kInfo, "sdl: no display: %s", SDL_GetError());
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (Invisible(driver) && !chosen) {
    if (log) LogWrite(*log, LogLevel::kInfo, "sdl: no display: only the %s driver started", driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  auto host = std::make_unique<SdlHost>(log, present);
  // Asked for by name (tests, a run by hand): boxes take their default, logged.
  host->unattended_boxes = Invisible(driver);
  return host;
}

SdlHost::SdlHost(Logger* log, const PresentOptions& present) : log_(log), present_(present) {
  // The game turns the input method off; typed text never reaches it.
  SDL_StopTextInput();
}

SdlHost::~SdlHost() {
  audio_.Close();
  CloseBoxWindow();
  DestroyWindowNow();
  ui_.Shutdown();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

uint32_t SdlHost::TimeMs() { return SDL_GetTicks(); }

uint32_t SdlHost::InstructionClock() { return SDL_GetTicks(); }

bool SdlHost::KeyIsDown(int vk) {
  // Callers poll this in busy waits: the state must move on between calls.
  SDL_PumpEvents();
  if (vk == kVkLButton || vk == kVkRButton || vk == kVkMButton) {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    Uint32 mask = vk == kVkLButton ? SDL_BUTTON_LMASK : vk == kVkRButton ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
    return (buttons & mask) != 0;
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  return VkIsDownInState(state, count, vk);
}

bool SdlHost::SetPointerPos(int x, int y) {
  // Only inside the picture, and only while the game has the input focus.
  if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return false;
  // Client coordinates, as PointerPos reports them, placed as the picture is.
  PictureSize client{logical_w_, logical_h_};
  if (x < 0 || y < 0 || x >= client.w || y >= client.h) return false;
  PictureRect r = PictureInWindow();
  int wx = r.x + static_cast<int>((int64_t{x} * r.w + r.w / 2) / client.w);
  int wy = r.y + static_cast<int>((int64_t{y} * r.h + r.h / 2) / client.h);
  SDL_WarpMouseInWindow(window_, wx, wy);
  return true;
}

void SdlHost::PointerPos(int* x, int* y) {
  SDL_PumpEvents();
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  MapPointer(wx, wy, x, y);
}
