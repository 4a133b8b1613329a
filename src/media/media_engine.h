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
// After _mixer_init: every channel's volume through its method.
void ApplyVolumes(Engine& e);
void MediaOnActivate(Engine& e, bool active);
void MediaShutdown(Engine& e);

void StopWave(Engine& e);
void StopMidi(Engine& e);
int32_t CdStop(Engine& e);

// Opens the CD device and closes it again, so that the drive takes its
// volume from the registry; a drive that does not open shows its error.
void CdTestOpen(Engine& e);

// kCdWait: the script waits until the CD play has ended.
Flow RunModeCdWait(Engine& e);
