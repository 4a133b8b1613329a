// The screen's part in the runtime: the graphics state set up at start-up
// and released at the end, the composed picture handed to the host after
// every engine step, the zoom kept the same on both sides, and screenshots
// of exactly that picture.
#pragma once

#include <string>

struct Engine;

// Start-up steps (1 success, 0 failure).
int ScreenInitPre(Engine& e);   // window table defaults
int ScreenInitNext(Engine& e);  // palette, window 0's surface, selection surfaces
// The palette's share of EngineTick (always 1).
int PaletteTick(Engine& e);

// After an engine step: a zoom the script set sizes the main window, then the
// changed parts of the picture are composed and presented.
void PresentAfterStep(Engine& e);
// The main window was resized to a new whole zoom: the display windows follow.
void ZoomFromWindow(Engine& e, int zoom_x, int zoom_y);

// The composed picture of window 0 and its layers as a PNG; a game that has
// no picture yet gives black at window 0's size.
bool WriteScreenshot(Engine& e, const std::string& path, std::string* why);
