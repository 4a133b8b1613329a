// The four volume channels and their methods: setting a method up, applying
// the game's volume through it and giving the start-up values back.
#pragma once

#include <cstdint>

struct Engine;

// Finds what the channel's method controls and keeps the start-up values.
// At _mixer_init the channel's volume then becomes the start-up value, its
// fader full and its fade off.
void SetUpVolumeMethod(Engine& e, int channel, bool at_init);
// The channel's volume and fader to what its method controls.
void ApplyVolume(Engine& e, int channel);
// The start-up values back to what the method controls.
void RestoreVolume(Engine& e, int channel);
// The lines and the drive's level into the mixer, when there is one.
void PushVolumeGains(Engine& e);
