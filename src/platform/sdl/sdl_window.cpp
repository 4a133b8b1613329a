// The main window and the game picture in it.
#include <cstring>

#include "platform/logger.h"
#include "platform/sdl/sdl_host_impl.h"
#include "platform/text_codec.h"

namespace {

constexpr int kMaxSide = 16384;

int ClampSide(int v) { return v < 1 ? 1 : v > kMaxSide ? kMaxSide : v; }

}  // namespace

bool SdlHost::CreateMainWindow(const std::string& caption, int client_w, int client_h) {
  int w = ClampSide(client_w), h = ClampSide(client_h);
  std::string title = Cp932ToUtf8(caption);
  logical_w_ = w;
  logical_h_ = h;
  last_resize_w_ = w;
  last_resize_h_ = h;
  if (window_) {
    SDL_SetWindowTitle(window_, title.c_str());
    SDL_SetWindowSize(window_, w, h);
    return true;
  }
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    if (log_) LogWrite(*log_, LogLevel::kError, "sdl: no window: %s", SDL_GetError());
    return false;
  }
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    if (log_) LogWrite(*log_, LogLevel::kError, "sdl: no renderer: %s", SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  window_id_ = SDL_GetWindowID(window_);
  texture_stale_ = !pixels_.empty();
  frame_dirty_ = true;
  return true;
}

void SdlHost::ShowMainWindow() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  frame_dirty_ = true;
}

bool SdlHost::HasMainWindow() { return window_ && !destroy_pending_; }

void SdlHost::RequestDestroyMainWindow() {
  if (window_) destroy_pending_ = true;
}

void SdlHost::DestroyWindowNow() {
  if (picture_) SDL_DestroyTexture(picture_);
  picture_ = nullptr;
  texture_w_ = texture_h_ = 0;
  if (renderer_) {
    ui_.ReleaseTexture(renderer_);
    SDL_DestroyRenderer(renderer_);
  }
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  window_id_ = 0;
  frame_dirty_ = false;
}

void SdlHost::SetClientSize(int w, int h) {
  logical_w_ = ClampSide(w);
  logical_h_ = ClampSide(h);
  // Our own change is no news to the engine; a window manager that refuses
  // it is.
  last_resize_w_ = logical_w_;
  last_resize_h_ = logical_h_;
  // Once the player has sized the window (or maximised it) it keeps that
  // size: the engine's client size, its snap and a zoom the script sets
  // change only what the picture is placed from. In full screen the size
  // waits for the way back.
  frame_dirty_ = true;
  if (window_ && !fullscreen_ && !user_sized_) SDL_SetWindowSize(window_, logical_w_, logical_h_ + BarHeight());
}

void SdlHost::GetClientSize(int* w, int* h) {
  // The client is the engine's: the window may be larger or smaller.
  *w = logical_w_;
  *h = logical_h_;
}

PictureRect SdlHost::PictureInWindow() const {
  int ww = logical_w_, wh = logical_h_;
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  int bar = BarHeight();  // the menu bar is above the picture
  wh = wh > bar ? wh - bar : 1;
  // The game's own shape: whole multiples and the aspect of its picture,
  // whatever zoom the client size carries.
  PictureSize shape{logical_w_, logical_h_};
  if (picture_w_ > 0 && picture_h_ > 0 && present_.scale != ScaleMode::kStretch) shape = {picture_w_, picture_h_};
  PictureRect r = PlacePicture(ww, wh, shape, present_.scale);
  r.y += bar;
  return r;
}

bool SdlHost::WindowManaged() const {
  // A window manager frames the window and says so (_NET_FRAME_EXTENTS);
  // without one the desktop full screen is a request nobody carries out.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return true;
  return top + left + bottom + right > 0;
}

void SdlHost::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  if (on) {
    SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    own_fullscreen_ = !WindowManaged();
  }
  if (own_fullscreen_) {
    // By hand: a borderless window over the whole display, and back.
    int display = SDL_GetWindowDisplayIndex(window_);
    SDL_Rect b{0, 0, windowed_w_, windowed_h_};
    if (on && SDL_GetDisplayBounds(display < 0 ? 0 : display, &b) != 0) {
      if (log_) LogWrite(*log_, LogLevel::kWarn, "sdl: full screen on: %s", SDL_GetError());
      return;
    }
    SDL_SetWindowBordered(window_, on ? SDL_FALSE : SDL_TRUE);
    if (on) {
      SDL_SetWindowPosition(window_, b.x, b.y);
      SDL_SetWindowSize(window_, b.w, b.h);
    }
  } else if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    if (log_) LogWrite(*log_, LogLevel::kWarn, "sdl: full screen %s: %s", on ? "on" : "off", SDL_GetError());
    return;
  }
  fullscreen_ = on;
  if (!on) {
    // Back to the window the player had, or the game's client size.
    int w = user_sized_ && windowed_w_ > 0 ? windowed_w_ : logical_w_;
    int h = user_sized_ && windowed_h_ > 0 ? windowed_h_ : logical_h_;
    SDL_SetWindowSize(window_, w, h);
    if (own_fullscreen_) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    last_resize_w_ = w;
    last_resize_h_ = h;
    own_fullscreen_ = false;
  }
  frame_dirty_ = true;
  if (log_) LogWrite(*log_, LogLevel::kInfo, "sdl: full screen %s", on ? "on" : "off");
}

void SdlHost::Present(const SurfaceView& view) {
  if (!view.bits || view.width <= 0 || view.height <= 0 || view.width > kMaxSide || view.height > kMaxSide) return;
  if (view.depth != 8 && view.depth != 24) return;
  int bytes = view.depth / 8;
  if (view.stride < view.width * bytes) return;
  picture_w_ = view.width;
  picture_h_ = view.height;
  pixels_.resize(static_cast<size_t>(picture_w_) * picture_h_);
  for (int y = 0; y < picture_h_; ++y) {
    const uint8_t* row = view.bits + static_cast<size_t>(y) * view.stride;
    uint32_t* dst = &pixels_[static_cast<size_t>(y) * picture_w_];
    if (view.depth == 8) {
      for (int x = 0; x < picture_w_; ++x)
        dst[x] = view.colours ? (view.colours[row[x]] & 0xFFFFFFu) : row[x] * 0x010101u;
    } else {
      for (int x = 0; x < picture_w_; ++x)
        dst[x] = row[3 * x] | (uint32_t{row[3 * x + 1]} << 8) | (uint32_t{row[3 * x + 2]} << 16);
    }
  }
  texture_stale_ = true;
  frame_dirty_ = true;
}

void SdlHost::DrawPicture() {
  if (!renderer_ || pixels_.empty()) return;
  if (texture_stale_) {
    if (!picture_ || texture_w_ != picture_w_ || texture_h_ != picture_h_) {
      if (picture_) SDL_DestroyTexture(picture_);
      picture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, picture_w_, picture_h_);
      texture_w_ = picture_ ? picture_w_ : 0;
      texture_h_ = picture_ ? picture_h_ : 0;
      if (!picture_) {
        if (log_) LogWrite(*log_, LogLevel::kError, "sdl: no picture texture: %s", SDL_GetError());
        return;
      }
    }
    void* dst = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, nullptr, &dst, &pitch) == 0) {
      for (int y = 0; y < picture_h_; ++y)
        std::memcpy(static_cast<uint8_t*>(dst) + static_cast<size_t>(y) * pitch,
                    &pixels_[static_cast<size_t>(y) * picture_w_], static_cast<size_t>(picture_w_) * 4);
      SDL_UnlockTexture(picture_);
    }
    texture_stale_ = false;
  }
  // The picture fills the client size the engine set (the zoom), placed in
  // the window by the scale mode; window points to output pixels for HiDPI.
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  if (ww <= 0 || wh <= 0) {
    ww = ow;
    wh = oh;
  }
  PictureRect r = PictureInWindow();
  auto sx = [&](int v) { return static_cast<int>(int64_t{v} * ow / ww); };
  auto sy = [&](int v) { return static_cast<int>(int64_t{v} * oh / wh); };
  SDL_Rect dst{sx(r.x), sy(r.y), sx(r.x + r.w) - sx(r.x), sy(r.y + r.h) - sy(r.y)};
  bool whole = dst.w > 0 && dst.h > 0 && dst.w % picture_w_ == 0 && dst.h % picture_h_ == 0;
  SDL_SetTextureScaleMode(picture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
}

void SdlHost::RenderFrame() {
  if (!renderer_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  DrawPicture();
  PaintMenuBar();
  if (MonitorsShown()) DrawMonitors();
  SDL_RenderPresent(renderer_);
  frame_dirty_ = false;
}

void SdlHost::DesktopSize(int* w, int* h) {
  SDL_DisplayMode mode;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *w = mode.w;
    *h = mode.h;
    return;
  }
  *w = 1024;
  *h = 768;
}

void SdlHost::FlushFrame() { RenderFrame(); }

FrameMetrics SdlHost::GetFrameMetrics() {
  FrameMetrics m;  // the frame sizes are fixed; only the work area is the desktop's
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    m.cx_fullscreen = usable.w;
    m.cy_fullscreen = usable.h;
  }
  return m;
}

void SdlHost::ShowCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void SdlHost::ActivateMainWindow() {
  if (window_) SDL_RaiseWindow(window_);
}
