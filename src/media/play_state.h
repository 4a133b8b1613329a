// Starting, stopping and ending the plays of the CD and MIDI channels.
#pragma once

#include <memory>

#include "media/audio_source.h"
#include "media/media_state.h"
#include "media/mixer.h"

struct Engine;

void StartPlay(Engine& e, PlayState& p, MixChannel ch, std::unique_ptr<AudioSource> source);
// The play ends without an end being reported for it.
void StopPlay(Engine& e, PlayState& p, MixChannel ch);
// A pass of the current play ended; after the last one nothing plays.
void PlayPassEnded(PlayState& p, bool final);
