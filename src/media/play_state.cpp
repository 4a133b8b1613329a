/*
 * Keeps a PlayState in step with its mixer channel; play_id 0 means no play.
 */
#include "media/play_state.h"

#include "media/media_engine.h"

void StartPlay(Engine& e, PlayState& p, MixChannel ch, std::unique_ptr<AudioSource> source) {
  p.play_id = MediaMixer(e).Play(ch, std::move(source));
  p.playing = 1;
}

void StopPlay(Engine& e, PlayState& p, MixChannel ch) {
  if (p.play_id) MediaMixer(e).Stop(ch);
  p.play_id = 0;
  p.playing = 0;
}

void PlayPassEnded(PlayState& p, bool final) {
  if (!final) {
    // Stays at 1: 3 goes to 2, 1, then 1 again.
    if (p.repeat > 1) --p.repeat;
    return;
  }
  p.playing = 0;
  p.play_id = 0;
}
