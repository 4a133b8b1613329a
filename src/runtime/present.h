// The screen's part in the runtime: the composed picture handed to the host
// after every engine step, the window following a zoom the script set, and
// screenshots of exactly that picture.
#pragma once

#include <string>

struct Engine;

// After an engine step: a zoom the script set sizes the main window, then the
// changed parts of the picture are composed and presented.
void PresentAfterStep(Engine& e);

// The composed picture of window 0 and its layers as a PNG; a game that has
// no picture yet gives black at window 0's size.
bool WriteScreenshot(Engine& e, const std::string& path, std::string* why);
