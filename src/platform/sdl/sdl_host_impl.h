// The SDL2 host: one main window with an SDL_Renderer, an event queue fed by
// SDL, a timer table the loop waits on, and ImGui message boxes. Visible to
// the backend's own files and tests; the engine only sees Host.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/picture_transform.h"

struct Logger;

class SdlHost : public Host {
 public:
  explicit SdlHost(Logger* log, const PresentOptions& present = PresentOptions{});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Host.
  uint32_t TimeMs() override;
  uint32_t InstructionClock() override;
  bool SetTimer(int id, uint32_t period_ms) override;
  void KillTimer(int id) override;
  int RunMessageLoop(HostClient& client) override;
  void PostQuit(int code) override;
  void PostEvent(const HostEvent& event) override;
  bool TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) override;
  bool KeyIsDown(int vk) override;
  void PointerPos(int* x, int* y) override;
  bool SetPointerPos(int x, int y) override;
  bool CreateMainWindow(const std::string& caption, int client_w, int client_h) override;
  void ShowMainWindow() override;
  bool HasMainWindow() override;
  void RequestDestroyMainWindow() override;
  void SetClientSize(int w, int h) override;
  void GetClientSize(int* w, int* h) override;
  void Present(const SurfaceView& view) override;
  int MessageBox(const std::string& text, const std::string& caption, int type) override;
  void SetScreenshotDir(const std::string& dir) override { present_.screenshot_dir = dir; }
  FrameMetrics GetFrameMetrics() override;

  // For the backend's tests.
  SDL_Window* main_window() const { return window_; }
  SDL_Renderer* main_renderer() const { return renderer_; }
  // Draws the last picture now instead of when the loop next goes idle.
  void FlushFrame();
  // Alt+Enter: the window goes desktop-full-screen and back; the client size
  // the engine set stays as it was.
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // The screenshot key: the last presented picture as a PNG in the
  // screenshot directory (else the current one); its path in `written`.
  bool SaveScreenshot(std::string* written);
  // Where the picture sits in the window, in window coordinates.
  PictureRect PictureInWindow() const;
  // Answers of the boxes shown so far, in order.
  const std::vector<int>& box_answers() const { return box_answers_; }
  // The buttons of the box on screen, in window coordinates, left to right.
  const std::vector<SDL_Rect>& box_buttons() const { return box_buttons_; }

 private:
  struct Timer {
    uint32_t period = 16;
    uint64_t next_due = 0;  // SDL_GetTicks64 milliseconds
  };
  struct Box;

  // Events (sdl_events.cpp).
  void PumpSdl();
  void Translate(const SDL_Event& ev);
  void Enqueue(const HostEvent& ev) { queue_.push_back(ev); }
  void MapPointer(int wx, int wy, int* x, int* y) const;
  // Keys the player itself answers (full screen, screenshot); true when the
  // event is used up.
  bool PlayerKey(const SDL_KeyboardEvent& key);

  // Loop and timers (sdl_loop.cpp).
  bool DispatchOne(HostClient& client);
  // The earliest timer due by `now`, advanced past it; false when none is due.
  bool TakeDueTimer(uint64_t now, int* id);
  // Milliseconds until the next timer is due, or -1 without timers.
  int MsUntilNextTimer(uint64_t now) const;
  void DestroyWindowNow();

  // Window and picture (sdl_window.cpp).
  void RenderFrame();
  void DrawPicture();

  // Boxes (sdl_box.cpp).
  void BoxEvent(Box& box, const SDL_Event& ev);
  void BoxFrame(Box& box);
  bool OpenBoxWindow(const std::string& caption_utf8);
  void CloseBoxWindow();

  Logger* log_ = nullptr;

  std::map<int, Timer> timers_;
  std::deque<HostEvent> queue_;
  HostClient* loop_client_ = nullptr;  // the client of the running loop
  bool quit_ = false;
  int quit_code_ = 0;
  bool destroy_pending_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint32_t window_id_ = 0;
  SDL_Texture* picture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  std::vector<uint32_t> pixels_;  // the last presented picture, XRGB8888
  int picture_w_ = 0, picture_h_ = 0;
  int logical_w_ = 0, logical_h_ = 0;  // the client size asked for
  int last_resize_w_ = -1, last_resize_h_ = -1;
  bool frame_dirty_ = false;
  bool texture_stale_ = false;
  PresentOptions present_;
  bool fullscreen_ = false;
  bool key_used_[SDL_NUM_SCANCODES] = {};  // a down the player took: its up goes too

  // A box shown without a (visible) main window gets a window of its own.
  SDL_Window* box_window_ = nullptr;
  SDL_Renderer* box_renderer_ = nullptr;
  int box_depth_ = 0;
  ImGuiLayer ui_;
  std::vector<int> box_answers_;
  std::vector<SDL_Rect> box_buttons_;
};
