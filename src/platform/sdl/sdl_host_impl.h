// The SDL2 host: one main window with an SDL_Renderer, an event queue fed by
// SDL, a timer table the loop waits on, ImGui message boxes, the real
// calendar and an SDL audio device. Visible to the backend's own files and
// tests; the engine only sees the services.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/message_queue.h"
#include "platform/monitor_source.h"
#include "platform/sdl/imgui_layer.h"
#include "platform/sdl/picture_transform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/system_wall_clock.h"

struct Logger;

// One object serves the events, the window and the boxes: a box runs a
// nested loop over the same queue and draws over the main window.
class SdlHost : public Host, public EventService, public WindowService, public BoxService, public MonitorHost {
 public:
  explicit SdlHost(Logger* log, const PresentOptions& present = PresentOptions{});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  HostServices Services() override { return {this, this, this, &wall_, &audio_}; }

  // EventService.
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
  // WindowService.
  bool CreateMainWindow(const std::string& caption, int client_w, int client_h) override;
  void ShowMainWindow() override;
  bool HasMainWindow() override;
  void RequestDestroyMainWindow() override;
  void SetClientSize(int w, int h) override;
  void GetClientSize(int* w, int* h) override;
  void Present(const SurfaceView& view) override;
  void SetScreenshotDir(const std::string& dir) override { present_.screenshot_dir = dir; }
  FrameMetrics GetFrameMetrics() override;
  void ShowCursor(bool shown) override;
  void ActivateMainWindow() override;
  // BoxService.
  int MessageBox(const std::string& text, const std::string& caption, int type) override;
  int Dialog(DialogSpec& spec) override;
  void SetMenuBar(const HostMenuTree& tree) override;
  void SetFullScreen(bool on) override {
    if (on != fullscreen_) ToggleFullscreen();
  }
  void DesktopSize(int* w, int* h) override;
  // The menus: the bar's height in window points (0 without a bar or in
  // full screen), and the nested loop a click or Alt+mnemonic starts; the
  // command chosen, or 0.
  int BarHeight() const;
  int RunMenus(const SDL_Event* first, int open_key);
  // The commands of the menu items drawn last, with their places (tests).
  const std::vector<std::pair<int, SDL_Rect>>& menu_items() const { return menu_items_; }
  // MonitorHost: the debug monitors drawn over the picture while any is open.
  void SetMonitorSource(MonitorSource* source) override {
    monitors_ = source;
    frame_dirty_ = true;
  }

  // Under SDL's dummy and offscreen drivers no one sees a box: each is
  // answered with its default button and logged. Tests that answer boxes by
  // injected input turn it off.
  bool unattended_boxes = false;

  // For the backend's tests.
  SDL_Window* main_window() const { return window_; }
  SDL_Renderer* main_renderer() const { return renderer_; }
  // Draws the last picture now instead of when the loop next goes idle.
  void FlushFrame();
  // Alt+Enter: the window goes desktop-full-screen and back; the client size
  // the engine set stays as it was.
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  // Full screen on or off (desktop full screen, or by hand without a window
  // manager); the one switch Alt+Enter and a game's display mode both use.
  void SetFullscreen(bool on);
  // Whether a window manager frames the main window.
  bool WindowManaged() const;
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
  struct Box;
  struct DialogRun;

  // Events (sdl_events.cpp).
  void PumpSdl();
  void Translate(const SDL_Event& ev);
  void Enqueue(const HostEvent& ev) { PushEvent(queue_, ev); }
  void MapPointer(int wx, int wy, int* x, int* y) const;
  // Keys the player itself answers (full screen, screenshot); true when the
  // event is used up.
  bool PlayerKey(const SDL_KeyboardEvent& key);

  // Loop and timers (sdl_loop.cpp).
  bool DispatchOne(HostClient& client);
  // Milliseconds until the next timer is due, or -1 without timers.
  int MsUntilNextTimer(uint64_t now) const;
  void DestroyWindowNow();

  // Window and picture (sdl_window.cpp).
  void RenderFrame();
  void DrawPicture();

  // Debug monitors (sdl_monitors.cpp). MonitorEvent is true when a monitor
  // takes the event from the game.
  bool MonitorsShown() const;
  bool MonitorEvent(const SDL_Event& ev);
  void DrawMonitors();

  // Boxes (sdl_box.cpp).
  void BoxEvent(Box& box, const SDL_Event& ev);
  void BoxFrame(Box& box);
  bool OpenBoxWindow(const std::string& caption_utf8);
  void CloseBoxWindow();

  // Dialogs (sdl_dialog.cpp).
  void DialogEvent(DialogRun& run, const SDL_Event& ev);
  void DialogFrame(DialogRun& run);
  void DialogControls(DialogRun& run);
  void FolderChooser(DialogRun& run);

  // Menus (sdl_menu.cpp).
  bool MenuItems(size_t m, int depth, int* chosen);
  bool MenuBarWidgets(int open_key, int* chosen);
  int MenuKey(const SDL_KeyboardEvent& key) const;
  void PaintMenuBar();

  Logger* log_ = nullptr;

  MessageQueue queue_;                 // timers on SDL_GetTicks64 milliseconds
  HostClient* loop_client_ = nullptr;  // the client of the running loop
  bool destroy_pending_ = false;
  SystemWallClock wall_;
  SdlAudioOutput audio_{log_};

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
  bool user_sized_ = false;                // the player sized the window (or maximised it)
  int windowed_w_ = 0, windowed_h_ = 0;    // the window's size before full screen
  bool own_fullscreen_ = false;            // full screen made by hand, without a window manager
  bool key_used_[SDL_NUM_SCANCODES] = {};  // a down the player took: its up goes too

  // A box shown without a (visible) main window gets a window of its own.
  SDL_Window* box_window_ = nullptr;
  SDL_Renderer* box_renderer_ = nullptr;
  int box_depth_ = 0;
  ImGuiLayer ui_;
  std::vector<int> box_answers_;
  std::vector<SDL_Rect> box_buttons_;
  HostMenuTree menu_;
  std::string menu_glyphs_;
  int menu_bar_h_ = 0;
  std::vector<std::pair<int, SDL_Rect>> menu_items_;

  MonitorSource* monitors_ = nullptr;
  UiInput monitor_input_;
  int monitor_focus_ = -1;      // the panel with the focus in the last frame
  bool monitor_mouse_ = false;  // the pointer was over a panel
  bool monitor_text_ = false;   // a filter box takes typing
  char monitor_goto_[16] = {};  // the go-to field of the variable monitor
};
