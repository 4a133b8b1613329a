// Video playing: open, the pictures and the end on every tick, repeats,
// stop, and the wait for the end.
#pragma once

#include <cstdint>
#include <string>

#include "script/flow.h"

struct Engine;

// The file of a video name (CP932, expanded): a name with a backslash as it
// is, else in the install directory, the executable's directory, then as
// given. False when none is a file.
bool FindVideoFile(Engine& e, const char* name, std::string* path);

struct VideoPlace {
  int32_t window = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t mode = 0;  // 1: full screen
};

// Replaces the running video by a play of path; 0 or an error number
// (media/mci_errors.h), with the reason in the log.
int32_t PlayVideo(Engine& e, const std::string& path, const VideoPlace& place, int32_t mpeg, int32_t repeat);
// Whether path opens as a video shown in that window: 0 or an error
// number. The running video goes on.
int32_t CheckVideo(Engine& e, const std::string& path, int32_t window);
// Closes the video; no end is reported.
void StopVideo(Engine& e);
// Window n goes away: a video shown in it stops first.
void StopVideoOfWindow(Engine& e, int n);

// Every tick: the picture due by the video's clock, the end and repeats.
[[nodiscard]] bool VideoTick(Engine& e);
// kVideo: the script waits until the video no longer plays.
Flow RunModeVideoWait(Engine& e);
