// The mixer library (0x0e1): volumes, faders and fades of the four
// channels, _get_wave_length, _mixer_init and _mixer_dialog; and the
// binding of every media command.
#include <cstring>

#include "media/media_engine.h"
#include "media/volume_control.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/command_info.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"

// These handlers are defined in other files and declared here by hand for the tables below; a
// parameter list that no longer agrees shows up only at link time.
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
Flow CmdPlayVideo(Engine& e);
Flow CmdCheckVideo(Engine& e);
Flow CmdStopVideo(Engine& e);
Flow CmdWaitVideo(Engine& e);
Flow CmdGetVideoPlaying(Engine& e);
Flow CmdGetMciErrorText(Engine& e);
int32_t WaveSlotLengthMs(Engine& e, int32_t slot);

namespace {

// A set command's value above 65535: its message, then the fatal stop.
Flow SetValue(Engine& e, int ch, bool fader, const char* name, int extra_operands) {
  int32_t value = EvalExpr(e);
  // The extra operands mean nothing here but still have to be evaluated, since that moves the
  // reading position past them; the next instruction would otherwise start inside this one.
  for (int i = 0; i < extra_operands; ++i) EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // 65535 is still accepted; 65536 shows the message and stops the program with the old level
  // kept.
  if (value > 65535) {
    std::string text = std::string(name) + " の値が高すぎますす";
    ErrorBox(e, text.c_str(), kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return Flow::kStop;
  }
  VolumeChannel& v = e.media.volume[ch];
  (fader ? v.fader : v.volume) = value;
  // The level is stored whatever input_enabled says, and only applying it depends on the flag. A
  // get command therefore returns the new value at once even while nothing has been applied.
  if (e.runtime.input_enabled) ApplyVolume(e, ch);
  return Flow::kNext;
}

// Returns the stored level, not what the mixer is rendering at the moment. With second set, the
// instruction names another variable after the first, and it receives 0.
Flow GetValue(Engine& e, int ch, bool fader, bool second) {
  int32_t r = EvalVarRef(e);
  // Both references are resolved before either variable is written, so a fault in the second
  // leaves the first unchanged. The -1 is never used as a reference, because the write below tests
  // second again.
  int32_t r2 = second ? EvalVarRef(e) : -1;
  if (Faulted(e)) return Flow::kStop;
  const VolumeChannel& v = e.media.volume[ch];
  SetVar(e, r, fader ? v.fader : v.volume);
  if (second) SetVar(e, r2, 0);
  // Writing a variable can fault as well, so the check is made again after the writes.
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Step and period; the CDDA form of subs 4 carries two ignored operands.
Flow SetFade(Engine& e, int ch, bool four) {
  int32_t step = EvalExpr(e);
  // The ignored operands sit after each value, not at the end: 100, 0, 5, 0 gives step 100 and
  // period 5. Reading them in another order would take an ignored operand for the period.
  if (four) EvalExpr(e);
  int32_t period = EvalExpr(e);
  if (four) EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  VolumeChannel& v = e.media.volume[ch];
  v.fade_step = step;
  v.fade_period = period;
  // The counter is reloaded with the period, so a fade set while another is running begins with a
  // full period and does not inherit what was left of the old one.
  v.fade_count = period;
  return Flow::kNext;
}

// Only records the action for the end of a fade; nothing is started or applied here.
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
    // The index is widened before the addition, so a reference near the top of the 32-bit range
    // cannot wrap to a negative one. Channel 2 reads v + 10 and v + 11; the other three variables
    // of each group of five are not touched.
    c.method = GetVar(e, int64_t{v} + ch * 5);
    // The script's switch is the inverse of the field: 0 turns restore on, and any other value
    // turns it off.
    c.restore = GetVar(e, int64_t{v} + ch * 5 + 1) == 0 ? 1 : 0;
  }
}

// Mirrors ReadSettingsBlock, inversion included. The switch comes back normalized: a script that
// passed 7 finds 1 there afterwards.
void WriteSettingsBlock(Engine& e, int32_t v) {
  for (int ch = 0; ch < kVolChannels; ++ch) {
    const VolumeChannel& c = e.media.volume[ch];
    SetVar(e, int64_t{v} + ch * 5, c.method);
    SetVar(e, int64_t{v} + ch * 5 + 1, c.restore ? 0 : 1);
  }
}

Flow MixerInit(Engine& e) {
  int32_t v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  ReadSettingsBlock(e, v);
  // The settings block has to be read before this loop, so that each channel is set up with the
  // method the script has just chosen.
  for (int ch = 0; ch < kVolChannels; ++ch) SetUpVolumeMethod(e, ch, true);
  e.media.volume_active = 1;
  // Called for its effect alone; the mixer it returns is not needed here.
  MediaMixer(e);
  if (e.runtime.input_enabled) ApplyVolumes(e);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow MixerDialog(Engine& e) {
  int32_t v = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  // Without a dialog hook nothing is shown, but the current settings are still written to the
  // script's block below, so the script gets valid values either way.
  if (e.hooks.volume_dialog) {
    // An overflow has stopped the program; the dialog still shows.
    const bool halted = PushModeKeep(e, RunModeId::kHalt);
    e.hooks.volume_dialog(e);
    // Popped only when the push succeeded; otherwise the pop would remove a mode that was on the
    // stack before the dialog.
    if (halted) static_cast<void>(PopMode(e));
  }
  WriteSettingsBlock(e, v);
  // Success yields here, unlike the other handlers of this library, which go straight on to the
  // next instruction.
  return Faulted(e) ? Flow::kStop : Flow::kYield;
}

Flow GetWaveLength(Engine& e) {
  // The result variable comes before the slot in the instruction, so it must be evaluated first.
  int32_t r = EvalVarRef(e);
  int32_t slot = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, WaveSlotLengthMs(e, slot));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow Undefined(Engine& e, const char* text) {
  ErrorBox(e, text, kBoxOk | kBoxIconWarning);
  // The operands of an unknown sub-command cannot be read, so the next position is computed from
  // the instruction's start and size, not from where reading stopped. With instr 200 and isize 12
  // the script goes on at 212.
  e.script.exec.pc = e.script.exec.instr + e.script.exec.isize;
  return Flow::kNext;
}

// The _set_cdda_ and _get_cdda_ forms work on the same VolumeChannel as the _mixer_ forms for
// CDDA. They differ only in operands: one ignored value on a set, a second result on a get, two
// ignored values on a fade. The name passed along serves only the error message.
Flow CmdSetCddaVol(Engine& e) { return SetValue(e, kVolCdda, false, "_set_cdda_vol", 1); }
Flow CmdGetCddaVol(Engine& e) { return GetValue(e, kVolCdda, false, true); }
Flow CmdSetCddaFaderVol(Engine& e) { return SetValue(e, kVolCdda, true, "_set_cdda_fader_vol", 1); }
Flow CmdGetCddaFaderVol(Engine& e) { return GetValue(e, kVolCdda, true, true); }
Flow CmdSetCddaFade(Engine& e) { return SetFade(e, kVolCdda, true); }
Flow CmdSetCddaFadeEnd(Engine& e) { return SetFadeEnd(e, kVolCdda); }
Flow CmdGetWaveLength(Engine& e) { return GetWaveLength(e); }
Flow CmdMixerInit(Engine& e) { return MixerInit(e); }
Flow CmdMixerDialog(Engine& e) { return MixerDialog(e); }
// The _mixer_ forms carry no ignored operands, so the count is 0 here and the getters fill a
// single variable.
Flow CmdMixerSetMainVol(Engine& e) { return SetValue(e, kVolMain, false, "_mixer_set_main_vol", 0); }
Flow CmdMixerGetMainVol(Engine& e) { return GetValue(e, kVolMain, false, false); }
Flow CmdMixerSetMainFaderVol(Engine& e) { return SetValue(e, kVolMain, true, "_mixer_set_main_fader_vol", 0); }
Flow CmdMixerGetMainFaderVol(Engine& e) { return GetValue(e, kVolMain, true, false); }
Flow CmdMixerSetMainFade(Engine& e) { return SetFade(e, kVolMain, false); }
Flow CmdMixerSetMainFadeEnd(Engine& e) { return SetFadeEnd(e, kVolMain); }
Flow CmdMixerSetCddaVol(Engine& e) { return SetValue(e, kVolCdda, false, "_mixer_set_cdda_vol", 0); }
Flow CmdMixerGetCddaVol(Engine& e) { return GetValue(e, kVolCdda, false, false); }
Flow CmdMixerSetCddaFaderVol(Engine& e) { return SetValue(e, kVolCdda, true, "_mixer_set_cdda_fader_vol", 0); }
Flow CmdMixerGetCddaFaderVol(Engine& e) { return GetValue(e, kVolCdda, true, false); }
Flow CmdMixerSetCddaFade(Engine& e) { return SetFade(e, kVolCdda, false); }
Flow CmdMixerSetCddaFadeEnd(Engine& e) { return SetFadeEnd(e, kVolCdda); }
Flow CmdMixerSetMidiVol(Engine& e) { return SetValue(e, kVolMidi, false, "_mixer_set_midi_vol", 0); }
Flow CmdMixerGetMidiVol(Engine& e) { return GetValue(e, kVolMidi, false, false); }
Flow CmdMixerSetMidiFaderVol(Engine& e) { return SetValue(e, kVolMidi, true, "_mixer_set_midi_fader_vol", 0); }
Flow CmdMixerGetMidiFaderVol(Engine& e) { return GetValue(e, kVolMidi, true, false); }
Flow CmdMixerSetMidiFade(Engine& e) { return SetFade(e, kVolMidi, false); }
Flow CmdMixerSetMidiFadeEnd(Engine& e) { return SetFadeEnd(e, kVolMidi); }
Flow CmdMixerSetWaveVol(Engine& e) { return SetValue(e, kVolWave, false, "_mixer_set_wave_vol", 0); }
Flow CmdMixerGetWaveVol(Engine& e) { return GetValue(e, kVolWave, false, false); }
Flow CmdMixerSetWaveFaderVol(Engine& e) { return SetValue(e, kVolWave, true, "_mixer_set_wave_fader_vol", 0); }
Flow CmdMixerGetWaveFaderVol(Engine& e) { return GetValue(e, kVolWave, true, false); }
Flow CmdMixerSetWaveFade(Engine& e) { return SetFade(e, kVolWave, false); }
Flow CmdMixerSetWaveFadeEnd(Engine& e) { return SetFadeEnd(e, kVolWave); }

// The sub-commands of a library, by the names the command names table gives
// their numbers.
struct SubCommandBinding {
  // Must equal the name in the command names table exactly; a misspelt row is never found, and its
  // command ends in the undefined message.
  const char* name;
  CommandHandler handler;
};

// Rows are found by name, so their order carries no meaning and the sub-command numbers appear
// nowhere here.
constexpr SubCommandBinding kMixerSubCommands[] = {
    {"_set_cdda_vol", CmdSetCddaVol},
    {"_get_cdda_vol", CmdGetCddaVol},
    {"_set_cdda_fader_vol", CmdSetCddaFaderVol},
    {"_get_cdda_fader_vol", CmdGetCddaFaderVol},
    {"_set_cdda_fade", CmdSetCddaFade},
    {"_set_cdda_fade_end", CmdSetCddaFadeEnd},
    {"_get_wave_length", CmdGetWaveLength},
    {"_mixer_init", CmdMixerInit},
    {"_mixer_dialog", CmdMixerDialog},
    {"_mixer_set_main_vol", CmdMixerSetMainVol},
    {"_mixer_get_main_vol", CmdMixerGetMainVol},
    {"_mixer_set_main_fader_vol", CmdMixerSetMainFaderVol},
    {"_mixer_get_main_fader_vol", CmdMixerGetMainFaderVol},
    {"_mixer_set_main_fade", CmdMixerSetMainFade},
    {"_mixer_set_main_fade_end", CmdMixerSetMainFadeEnd},
    {"_mixer_set_cdda_vol", CmdMixerSetCddaVol},
    {"_mixer_get_cdda_vol", CmdMixerGetCddaVol},
    {"_mixer_set_cdda_fader_vol", CmdMixerSetCddaFaderVol},
    {"_mixer_get_cdda_fader_vol", CmdMixerGetCddaFaderVol},
    {"_mixer_set_cdda_fade", CmdMixerSetCddaFade},
    {"_mixer_set_cdda_fade_end", CmdMixerSetCddaFadeEnd},
    {"_mixer_set_midi_vol", CmdMixerSetMidiVol},
    {"_mixer_get_midi_vol", CmdMixerGetMidiVol},
    {"_mixer_set_midi_fader_vol", CmdMixerSetMidiFaderVol},
    {"_mixer_get_midi_fader_vol", CmdMixerGetMidiFaderVol},
    {"_mixer_set_midi_fade", CmdMixerSetMidiFade},
    {"_mixer_set_midi_fade_end", CmdMixerSetMidiFadeEnd},
    {"_mixer_set_wave_vol", CmdMixerSetWaveVol},
    {"_mixer_get_wave_vol", CmdMixerGetWaveVol},
    {"_mixer_set_wave_fader_vol", CmdMixerSetWaveFaderVol},
    {"_mixer_get_wave_fader_vol", CmdMixerGetWaveFaderVol},
    {"_mixer_set_wave_fade", CmdMixerSetWaveFade},
    {"_mixer_set_wave_fade_end", CmdMixerSetWaveFadeEnd},
};

// By the time one of these handlers runs, the header and the sub-command byte have been consumed,
// so it begins with its own first operand.
constexpr SubCommandBinding kCddaSubCommands[] = {
    {"_get_cdda_toc", CmdGetCddaToc},
    {"_get_cdda_track_count", CmdGetCddaTrackCount},
    {"_get_cdda_track", CmdGetCddaTrack},
    {"_select_cdda_drive", CmdSelectCddaDrive},
    {"_get_cdda_drive", CmdGetCddaDrive},
    {"_set_cdda_drive", CmdSetCddaDrive},
    {"_play_video", CmdPlayVideo},
    {"_check_video", CmdCheckVideo},
    {"_stop_video", CmdStopVideo},
    {"_wait_video", CmdWaitVideo},
    {"_get_video_playing", CmdGetVideoPlaying},
    {"_get_mci_error_text", CmdGetMciErrorText},
};

// Reads the sub-command byte and runs its row; a number without a row shows
// the library's own message and skips the instruction.
Flow DispatchSubCommand(Engine& e, std::span<const SubCommandBinding> rows, const char* undefined) {
  // The header must be passed first, because the sub-command byte follows it.
  StepHeader(e);
  int sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  // The opcode tells the two libraries apart, so the same number can name different commands in
  // each. The lookup goes from number to name and then from name to row, for example to
  // "_mixer_init" and on to CmdMixerInit.
  if (const CommandInfo* c = FindCommand(static_cast<uint16_t>(e.script.exec.opcode), sub))
    for (const SubCommandBinding& row : rows)
      if (std::strcmp(row.name, c->name) == 0) return row.handler(e);
  // Reached both when the number has no name and when its name has no row.
  return Undefined(e, undefined);
}

Flow CmdMixerLib(Engine& e) { return DispatchSubCommand(e, kMixerSubCommands, "mixer lib:未定義命令です"); }

// The CD and video sub-commands of the cdda/avi library.
Flow CmdCddaAviLib(Engine& e) { return DispatchSubCommand(e, kCddaSubCommands, "cdda/avi lib:未定義命令です"); }

// Each library takes a single row here; a new sub-command belongs in its library's table above.
constexpr CommandBinding kBindings[] = {
    {"load_wav", CmdLoadWav},   {"play_wav", CmdPlayWav},
    {"stop_wav", CmdStopWav},   {"play_midi", CmdPlayMidi},
    {"stop_midi", CmdStopMidi}, {"get_midi_playing", CmdGetMidiPlaying},
    {"cd_play", CmdCdPlay},     {"cd_stop", CmdCdStop},
    {"cd_wait", CmdCdWait},     {"cd_get_playing", CmdCdGetPlaying},
    {"mixer_lib", CmdMixerLib}, {"cdda_avi_lib", CmdCddaAviLib},
};

}  // namespace

// The span points at a constant array with static storage, so it stays valid for the whole run.
std::span<const CommandBinding> MediaCommandBindings() { return kBindings; }
