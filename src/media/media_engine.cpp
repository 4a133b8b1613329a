#include "media/media_engine.h"

#include "media/play_state.h"
#include "media/video_playback.h"
#include "media/volume_control.h"
#include "platform/audio_output.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"

namespace {

// In a window the host's device pulls the mix from its own thread; headless
// runs render it on the tick, so that they stay deterministic. The device's
// thread touches only the mixer (which locks itself) and the recording of
// --audio-out, which the player reads only after the device is closed.
void OpenAudioDevice(Engine& e) {
  MediaState& m = e.media;
  if (!m.use_audio_device || !e.host.audio) return;
  Mixer* mixer = m.mixer.get();
  std::vector<int16_t>* capture = m.capture;
  auto render = [mixer, capture](int16_t* out, int frames) {
    mixer->Render(out, static_cast<size_t>(frames));
    if (capture) capture->insert(capture->end(), out, out + static_cast<size_t>(frames) * kAudioChannels);
  };
  if (e.host.audio->Open(kMixRate, render)) {
    m.render_on_tick = false;
  } else {
    LogWrite(e.log, LogLevel::kWarn, "no audio device: the game plays silently");
  }
}

void CloseAudioDevice(Engine& e) {
  if (e.media.render_on_tick || !e.host.audio) return;
  e.host.audio->Close();
  e.media.render_on_tick = true;
}

}  // namespace

Mixer& MediaMixer(Engine& e) {
  if (!e.media.mixer) {
    e.media.mixer = std::make_unique<Mixer>();
    PushVolumeGains(e);
    OpenAudioDevice(e);
  }
  return *e.media.mixer;
}

void ApplyVolumes(Engine& e) {
  if (!e.media.volume_active) return;
  for (int ch = 0; ch < kVolChannels; ++ch) ApplyVolume(e, ch);
}

// Switched away from, the channels that restore give their start-up values
// back; switched back, the game's values apply again.
void MediaOnActivate(Engine& e, bool active) {
  if (!e.media.volume_active) return;
  if (active) {
    ApplyVolumes(e);
    return;
  }
  for (int ch = 0; ch < kVolChannels; ++ch)
    if (e.media.volume[ch].restore) RestoreVolume(e, ch);
}

namespace {

// One fade step per channel: the fader moves every `period` ticks; at a
// limit the end action may stop the channel's sound.
void FadeStep(Engine& e, int ch) {
  VolumeChannel& v = e.media.volume[ch];
  if (v.fade_count <= 0) return;
  if (--v.fade_count > 0) return;
  v.fade_count = v.fade_period > 0 ? v.fade_period : 1;
  int64_t f = int64_t{v.fader} + v.fade_step;
  bool limit = false;
  if (f >= 65536) f = 65535, limit = true;
  if (f < 0) f = 0, limit = true;
  v.fader = static_cast<int32_t>(f);
  if (e.runtime.input_enabled) ApplyVolume(e, ch);
  if (!limit || (v.fade_end != 0 && v.fade_end != 1)) return;
  v.fade_count = 0;
  if (v.fade_end != 1) return;
  if (ch == kVolMain || ch == kVolCdda) CdStop(e);
  if (ch == kVolMain || ch == kVolMidi) StopMidi(e);
  if (ch == kVolMain || ch == kVolWave) StopWave(e);
}

void OnPlayEnded(Engine& e, const MixerEvent& ev);

}  // namespace

namespace {

void OnPlayEnded(Engine& e, const MixerEvent& ev) {
  MediaState& m = e.media;
  switch (ev.channel) {
    case MixChannel::kCd:
      if (ev.play_id == m.cd.play_id) PlayPassEnded(m.cd, ev.final);
      break;
    case MixChannel::kMidi:
      if (ev.play_id == m.midi.play_id) PlayPassEnded(m.midi, ev.final);
      break;
    case MixChannel::kWave:
      if (ev.play_id == m.wave.play_id && ev.final) m.wave.playing_slot = -1;
      break;
    case MixChannel::kVideo:  // the video ends by its own clock
      break;
  }
}

}  // namespace

bool MediaTick(Engine& e) {
  for (int ch = 0; ch < kVolChannels; ++ch) FadeStep(e, ch);
  MediaState& m = e.media;
  // A run that records its sound records every tick, silent ones too.
  if (!m.mixer && !m.capture) return true;
  MediaMixer(e);
  if (m.render_on_tick) {
    std::vector<int16_t> block(kMixFramesPerTick * 2);
    m.mixer->Render(block.data(), kMixFramesPerTick);
    if (m.capture) m.capture->insert(m.capture->end(), block.begin(), block.end());
  }
  for (const MixerEvent& ev : m.mixer->TakeEvents()) OnPlayEnded(e, ev);
  return true;
}

void MediaShutdown(Engine& e) {
  MediaState& m = e.media;
  StopVideo(e);
  CdStop(e);
  StopMidi(e);
  StopWave(e);
  if (m.volume_active) {
    m.volume_active = 0;
    for (int ch = 0; ch < kVolChannels; ++ch)
      if (m.volume[ch].restore) RestoreVolume(e, ch);
  }
  m.cd.toc.clear();
  CloseAudioDevice(e);
}

Flow RunModeCdWait(Engine& e) {
  if (Flow f = e.hooks.tick_for_wait ? e.hooks.tick_for_wait(e) : Flow::kNext; f != Flow::kNext) return f;
  if (!e.media.cd.playing && !PopMode(e)) return Flow::kStop;
  return Flow::kNext;
}
