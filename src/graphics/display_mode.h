// Display modes. The game never changes the real display: the mode scripts
// set, test and list is a virtual one, drawn from the classic modes that fit
// the desktop, and full screen is the host's borderless full screen with the
// game's picture scaled to it. The main window's geometry is saved on the
// way in and put back on the way out; display windows keep their places
// relative to the client area.
#pragma once

#include <cstdint>

struct Engine;

struct DisplayMode {
  int32_t width = 0, height = 0, bits = 0;
  bool operator==(const DisplayMode&) const = default;
};

// Window 0's geometry as full screen found it (SavedMainRecord): the
// surface, the text settings and the handles are never part of it.
struct SavedGeometry {
  int32_t frame_width = 0, frame_height = 0;
  int32_t width = 0, height = 0;
  int32_t zoomed_frame_width = 0, zoomed_frame_height = 0;
  int32_t zoomed_width = 0, zoomed_height = 0;
  int32_t locate_x = 0, locate_y = 0;
  int32_t zoom_x = 100, zoom_y = 100;
};

struct DisplayModeState {
  DisplayMode current;  // what the game's display is now (0 x 0: the desktop's, unread)
  DisplayMode saved;    // SavedDisplayMode
  SavedGeometry saved_main;
  int32_t menu_option = 0;  // FullScreenMenuOption
  DisplayMode last_listed;  // the mode enum_display_mode read last
};

// Results of EnterFullScreen.
constexpr int kFullScreenSwitched = 0, kFullScreenSameDepth = 1, kFullScreenStored = 2, kFullScreenFailed = 3,
              kFullScreenNotPlaced = -1;
// ChangeDisplaySettings answers: possible, and a mode that does not exist.
constexpr int32_t kDisplayChangeOk = 0, kDisplayChangeBadMode = -2;

// The mode the game's display is in now.
DisplayMode PresentMode(Engine& e);
// Mode i of the list (from 0): the classic modes that fit the desktop, each
// at 8, 16, 24 and 32 bits, smallest first. False past the end.
bool ListedMode(Engine& e, int32_t i, DisplayMode* out);
// kDisplayChangeOk when the mode is in the list, else kDisplayChangeBadMode.
int32_t TestDisplayMode(Engine& e, const DisplayMode& mode);
// GetDeviceCaps of the display, answered from the present mode.
int32_t DisplayCaps(Engine& e, int32_t index);

// full_screen: the mode, a restart policy (a virtual mode never needs a
// restart) and the menu option. One of the results above.
int EnterFullScreen(Engine& e, const DisplayMode& mode, int32_t policy, int32_t menu_option);
// restore_display_setting: 0 when not in full screen, 1 restored.
int RestoreDisplaySetting(Engine& e);
// The host's own full-screen key switched it: the game follows.
void FullScreenFromHost(Engine& e, bool on);
// SetWindowPar: the zoom of the main window, the host window resized to it;
// a refused percentage offers Retry and Cancel (then the fatal stop and 0).
int SetWindowPar(Engine& e, int32_t zoom_x, int32_t zoom_y);
