// The host interface: everything the engine needs from the operating system
// (windows, timer and message loop, input, boxes, clock). Two backends
// implement it: headless (tests, deterministic) and sdl (a real window).
#pragma once

#include <cstdint>
#include <string>

#include "platform/host_events.h"
#include "platform/surface_view.h"

// Box types and results keep the documented numeric values that scripts pass.
enum BoxType : int {
  kBoxOk = 0x00,
  kBoxOkCancel = 0x01,
  kBoxAbortRetryIgnore = 0x02,
  kBoxYesNoCancel = 0x03,
  kBoxYesNo = 0x04,
  kBoxRetryCancel = 0x05,
  kBoxButtonMask = 0x0f,
  kBoxIconError = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconWarning = 0x30,
  kBoxIconInfo = 0x40,
  kBoxIconMask = 0xf0,
};

enum BoxResult : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

// System metrics the frame geometry of the main and display windows is built
// from. With a modern window manager the frame belongs to it, so a backend
// reports what it really adds around the client area (often nothing).
struct FrameMetrics {
  int cx_frame = 0, cy_frame = 0;
  int cx_dlgframe = 0, cy_dlgframe = 0;
  int cx_border = 0, cy_border = 0;
  int cy_caption = 0, cy_menu = 0;
  int cx_fullscreen = 640, cy_fullscreen = 480;  // work area
};

// The receiver of dispatched events: the main window procedure of the engine.
class HostClient {
 public:
  virtual ~HostClient() = default;
  virtual void HandleEvent(const HostEvent& event) = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Clock: 32-bit milliseconds that wrap, like the multimedia timer.
  virtual uint32_t TimeMs() = 0;
  // The executor's clock read after each instruction. The headless clock
  // charges the cost of one instruction here, so a slice that never yields
  // still ends.
  virtual uint32_t InstructionClock() = 0;

  // Timers deliver kTimer events with the timer's id; a late timer delivers
  // one event, never a burst.
  virtual bool SetTimer(int id, uint32_t period_ms) = 0;
  virtual void KillTimer(int id) = 0;

  // The message loop dispatches events to the client until PostQuit.
  // Returns the code given to PostQuit.
  virtual int RunMessageLoop(HostClient& client) = 0;
  virtual void PostQuit(int code) = 0;
  // Queues an event for the main window (a posted command, a close request).
  virtual void PostEvent(const HostEvent& event) = 0;
  // Input queue access for flushing and peeking: removes (or only looks at,
  // when remove is false) the first queued event whose kind lies in
  // [first, last]. Returns false when there is none.
  virtual bool TakeEvent(HostEventKind first, HostEventKind last, bool remove, HostEvent* out) = 0;

  // Async input state: the state of the keyboard and the buttons now,
  // whatever is still queued. Keys are virtual-key codes (platform/vk.h).
  virtual bool KeyIsDown(int vk) = 0;
  // Pointer position in main-window client coordinates (before zoom).
  virtual void PointerPos(int* x, int* y) = 0;
  // Moves the pointer to a point of the main window's client area (the same
  // coordinates). The host refuses points outside the game's view, or when
  // the pointer is not the game's to move; returns whether it moved.
  virtual bool SetPointerPos(int x, int y) = 0;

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

  // A modal message box: text and caption in code page 932; type is a
  // BoxType button set with an icon. Returns a BoxResult. Events that arrive
  // meanwhile (timer ticks) are dispatched to the client of the running loop.
  virtual int MessageBox(const std::string& text, const std::string& caption, int type) = 0;

  virtual FrameMetrics GetFrameMetrics() = 0;

  // Where the player's screenshot key writes: the game's writable
  // directory, known once start-up has read the caption. Hosts without such
  // a key ignore it.
  virtual void SetScreenshotDir(const std::string& dir) { (void)dir; }
};
