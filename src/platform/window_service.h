// Windows and presenting: the main window, the picture it shows and the
// frame metrics the window geometry is built from.
#pragma once

#include <string>

#include "platform/menu.h"
#include "platform/surface_view.h"

// System metrics the frame geometry of the main and display windows is built
// from. Every backend answers those of the classic desktop at 96 dpi that the
// games were laid out for, whatever the window manager draws, so a game
// places its windows the same headless and in a window.
struct FrameMetrics {
  int cx_frame = 4, cy_frame = 4;
  int cx_dlgframe = 3, cy_dlgframe = 3;
  int cx_border = 1, cy_border = 1;
  int cy_caption = 19, cy_menu = 19;
  int cx_fullscreen = 640, cy_fullscreen = 480;  // work area
};

class WindowService {
 public:
  virtual ~WindowService() = default;

  // The main window. The caption is code page 932.
  virtual bool CreateMainWindow(const std::string& caption, int client_w, int client_h) = 0;
  virtual void ShowMainWindow() = 0;
  virtual bool HasMainWindow() = 0;
  // Asks for the main window to go away: a kDestroy event is dispatched by
  // the loop once the current event has been handled.
  virtual void RequestDestroyMainWindow() = 0;
  virtual void SetClientSize(int w, int h) = 0;
  virtual void GetClientSize(int* w, int* h) = 0;
  // Shows a surface as the main window's content (copied; the view may go
  // away after the call).
  virtual void Present(const SurfaceView& view) = 0;

  virtual FrameMetrics GetFrameMetrics() = 0;

  // Where the player's screenshot key writes: the game's writable
  // directory, known once start-up has read the caption. Hosts without such
  // a key ignore it.
  virtual void SetScreenshotDir(const std::string& dir) { (void)dir; }

  // The pointer's visibility over the game's picture (elsewhere it stays
  // the desktop's), and bringing the main window to the front. Hosts that
  // cannot do either ignore them.
  virtual void ShowCursor(bool shown) { (void)shown; }
  virtual void ActivateMainWindow() {}
  // The menus of the main window, shown above the game's picture (the client
  // size stays what SetClientSize asked for). A choice arrives as a kCommand
  // event with the item's id.
  virtual void SetMenuBar(const HostMenuTree& tree) = 0;
  // Borderless full screen over the desktop, the picture scaled to it, or
  // the window back; the client size stays. Nothing is reported back.
  virtual void SetFullScreen(bool on) = 0;
  // The size of the desktop the main window is on, in pixels.
  virtual void DesktopSize(int* w, int* h) = 0;
};
