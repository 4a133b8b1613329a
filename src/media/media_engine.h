// The media subsystem's services to the rest of the engine: its tick (the
// mixer's output, end notifications, volume fades), activation, shutdown,
// and the stops other commands use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/flow.h"

struct Engine;

class Mixer;
Mixer& MediaMixer(Engine& e);

// Every tick: fades, then (headless) one tick of output, then the end
// notifications of plays that finished. False when the program stops.
[[nodiscard]] bool MediaTick(Engine& e);
// The gains from the channels' volumes, as activation allows.
void ApplyVolumes(Engine& e);
void MediaOnActivate(Engine& e, bool active);
void MediaShutdown(Engine& e);

void StopWave(Engine& e);
void StopMidi(Engine& e);
int32_t CdStop(Engine& e);

// The entries of the CD drive dialog (UTF-8, as dialogs take them): the
// automatic choice, then every drive letter with what it is here (the
// game's drive a hard disk, a mapped directory a CD-ROM, the rest absent).
// Entry n + 1 is drive n.
std::vector<std::string> CdDriveDialogItems(const Engine& e);

// kCdWait: the script waits until the CD play has ended.
Flow RunModeCdWait(Engine& e);
