// The mixer library (0x0e1): volumes, faders and fades of the four
// channels, _get_wave_length, _mixer_init and _mixer_dialog; and the
// binding of every media command.
#include <cstring>

#include "media/media_engine.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"

Flow CmdLoadWav(Engine& e);
Flow CmdPlayWav(Engine& e);
Flow CmdStopWav(Engine& e);
Flow CmdPlayMidi(Engine& e);
Flow CmdStopMidi(Engine& e);
Flow CmdGetMidiPlaying(Engine& e);
Flow CmdCdPlay(Engine& e);
Flow CmdCdStop(Engine& e);
Flow CmdCdWait(Engine& e);
Flow CmdCdGetPlaying(Engine& e);
Flow CmdGetCddaToc(Engine& e);
Flow CmdGetCddaTrackCount(Engine& e);
Flow CmdGetCddaTrack(Engine& e);
Flow CmdSelectCddaDrive(Engine& e);
Flow CmdGetCddaDrive(Engine& e);
Flow CmdSetCddaDrive(Engine& e);
int32_t WaveSlotLengthMs(Engine& e, int32_t slot);

namespace {

// A set command's value above 65535: its message, then the fatal stop.
Flow SetValue(Engine& e, int ch, bool fader, const char* name, int extra_operands) {
  int32_t value = EvalExpr(e);
  for (int i = 0; i < extra_operands; ++i) EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (value > 65535) {
    std::string text = std::string(name) + " の値が高すぎますす";
    ErrorBox(e, text.c_str(), kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return Flow::kStop;
  }
  VolumeChannel& v = e.media.volume[ch];
  (fader ? v.fader : v.volume) = value;
  if (e.runtime.input_enabled) ApplyVolumes(e);
  return Flow::kNext;
}

Flow GetValue(Engine& e, int ch, bool fader, bool second) {
  int32_t r = EvalVarRef(e);
  int32_t r2 = second ? EvalVarRef(e) : -1;
  if (Faulted(e)) return Flow::kStop;
  const VolumeChannel& v = e.media.volume[ch];
  SetVar(e, r, fader ? v.fader : v.volume);
  if (second) SetVar(e, r2, 0);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Step and period; the CDDA form of subs 4 carries two ignored operands.
Flow SetFade(Engine& e, int ch, bool four) {
  int32_t step = EvalExpr(e);
  if (four) EvalExpr(e);
  int32_t period = EvalExpr(e);
  if (four) EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  VolumeChannel& v = e.media.volume[ch];
  v.fade_step = step;
  v.fade_period = period;
  v.fade_count = period;
  return Flow::kNext;
}

Flow SetFadeEnd(Engine& e, int ch) {
  int32_t action = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  e.media.volume[ch].fade_end = action;
  return Flow::kNext;
}

// The settings block: method and restore switch of each channel at v + 5k.
void ReadSettingsBlock(Engine& e, int32_t v) {
  for (int ch = 0; ch < kVolChannels; ++ch) {
    VolumeChannel& c = e.media.volume[ch];
    c.method = GetVar(e, int64_t{v} + ch * 5);
    c.restore = GetVar(e, int64_t{v} + ch * 5 + 1) == 0 ? 1 : 0;
  }
}

void WriteSettingsBlock(Engine& e, int32_t v) {
  for (int ch = 0; ch < kVolChannels; ++ch) {
    const VolumeChannel& c = e.media.volume[ch];
    SetVar(e, int64_t{v} + ch * 5, c.method);
    SetVar(e, int64_t{v} + ch * 5 + 1, c.restore ? 0 : 1);
  }
}

// Our channels start at full level: that is the start-up value every method
// finds and gives back.
Flow MixerInit(Engine& e) {
  int32_t v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  ReadSettingsBlock(e, v);
  for (VolumeChannel& c : e.media.volume) {
    c.volume = 1000;
    c.fader = 65535;
    c.fade_step = c.fade_period = c.fade_count = c.fade_end = 0;
  }
  e.media.volume_active = 1;
  MediaMixer(e);
  ApplyVolumes(e);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow MixerDialog(Engine& e) {
  int32_t v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  if (e.media.volume_dialog) {
    // An overflow has stopped the program; the dialog still shows.
    const bool halted = PushModeKeep(e, RunModeId::kHalt);
    e.media.volume_dialog(e);
    if (halted) static_cast<void>(PopMode(e));
    ApplyVolumes(e);
  }
  WriteSettingsBlock(e, v);
  return Faulted(e) ? Flow::kStop : Flow::kYield;
}

Flow GetWaveLength(Engine& e) {
  int32_t r = EvalVarRef(e);
  int32_t slot = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, WaveSlotLengthMs(e, slot));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow Undefined(Engine& e, const char* text) {
  ErrorBox(e, text, kBoxOk | kBoxIconWarning);
  e.script.exec.pc = e.script.exec.instr + e.script.exec.isize;
  return Flow::kNext;
}

Flow Dispatch(Engine& e, int sub) {
  switch (sub) {
    case 0:
      return SetValue(e, kVolCdda, false, "_set_cdda_vol", 1);
    case 1:
      return GetValue(e, kVolCdda, false, true);
    case 2:
      return SetValue(e, kVolCdda, true, "_set_cdda_fader_vol", 1);
    case 3:
      return GetValue(e, kVolCdda, true, true);
    case 4:
      return SetFade(e, kVolCdda, true);
    case 5:
    case 20:
      return SetFadeEnd(e, kVolCdda);
    case 6:
      return GetWaveLength(e);
    case 7:
      return MixerInit(e);
    case 8:
      return MixerDialog(e);
    case 9:
      return SetValue(e, kVolMain, false, "_mixer_set_main_vol", 0);
    case 10:
      return GetValue(e, kVolMain, false, false);
    case 11:
      return SetValue(e, kVolMain, true, "_mixer_set_main_fader_vol", 0);
    case 12:
      return GetValue(e, kVolMain, true, false);
    case 13:
      return SetFade(e, kVolMain, false);
    case 14:
      return SetFadeEnd(e, kVolMain);
    case 15:
      return SetValue(e, kVolCdda, false, "_mixer_set_cdda_vol", 0);
    case 16:
      return GetValue(e, kVolCdda, false, false);
    case 17:
      return SetValue(e, kVolCdda, true, "_mixer_set_cdda_fader_vol", 0);
    case 18:
      return GetValue(e, kVolCdda, true, false);
    case 19:
      return SetFade(e, kVolCdda, false);
    case 21:
      return SetValue(e, kVolMidi, false, "_mixer_set_midi_vol", 0);
    case 22:
      return GetValue(e, kVolMidi, false, false);
    case 23:
      return SetValue(e, kVolMidi, true, "_mixer_set_midi_fader_vol", 0);
    case 24:
      return GetValue(e, kVolMidi, true, false);
    case 25:
      return SetFade(e, kVolMidi, false);
    case 26:
      return SetFadeEnd(e, kVolMidi);
    case 27:
      return SetValue(e, kVolWave, false, "_mixer_set_wave_vol", 0);
    case 28:
      return GetValue(e, kVolWave, false, false);
    case 29:
      return SetValue(e, kVolWave, true, "_mixer_set_wave_fader_vol", 0);
    case 30:
      return GetValue(e, kVolWave, true, false);
    case 31:
      return SetFade(e, kVolWave, false);
    case 32:
      return SetFadeEnd(e, kVolWave);
    default:
      return Undefined(e, "mixer lib:未定義命令です");
  }
}

Flow CmdMixerLib(Engine& e) {
  StepHeader(e);
  int sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  return Dispatch(e, sub);
}

// The CD sub-commands of the cdda/avi library; the video ones join them.
Flow CmdCddaAviLib(Engine& e) {
  StepHeader(e);
  int sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  switch (sub) {
    case 0:
      return CmdGetCddaToc(e);
    case 1:
      return CmdGetCddaTrackCount(e);
    case 2:
      return CmdGetCddaTrack(e);
    case 9:
      return CmdSelectCddaDrive(e);
    case 10:
      return CmdGetCddaDrive(e);
    case 11:
      return CmdSetCddaDrive(e);
    default:
      return Undefined(e, "cdda/avi lib:未定義命令です");
  }
}

constexpr CommandBinding kBindings[] = {
    {"load_wav", CmdLoadWav},   {"play_wav", CmdPlayWav},
    {"stop_wav", CmdStopWav},   {"play_midi", CmdPlayMidi},
    {"stop_midi", CmdStopMidi}, {"get_midi_playing", CmdGetMidiPlaying},
    {"cd_play", CmdCdPlay},     {"cd_stop", CmdCdStop},
    {"cd_wait", CmdCdWait},     {"cd_get_playing", CmdCdGetPlaying},
    {"mixer_lib", CmdMixerLib}, {"cdda_avi_lib", CmdCddaAviLib},
};

}  // namespace

std::span<const CommandBinding> MediaCommandBindings() { return kBindings; }
