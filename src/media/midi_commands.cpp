// MIDI: play_midi, stop_midi, get_midi_playing, and the end of a play.
#include <filesystem>

#include "formats/midi_file.h"
#include "media/media_engine.h"
#include "media/play_state.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/file_access.h"
#include "storage/storage_state.h"

namespace {

// The SoundFont: --soundfont or the configuration, one in the game's
// directory, then the system's.
std::string ChooseSoundFont(Engine& e) {
  // A configured font is returned without a look at the disk; if it then fails to load, Synth
  // gives up rather than trying the other places.
  if (!e.media.soundfont.empty()) return e.media.soundfont;
  std::error_code ec;
  // A directory that cannot be opened sets ec and gives an empty loop, so the search falls through
  // to the system's fonts. Iteration order is unspecified: with two fonts present, either may be
  // chosen.
  if (!e.storage.game_dir.empty())
    for (const auto& entry : std::filesystem::directory_iterator(e.storage.game_dir, ec)) {
      std::string ext = entry.path().extension().string();
      if (entry.is_regular_file(ec) && (ext == ".sf2" || ext == ".SF2")) return entry.path().string();
    }
  return FindSystemSoundFont();
}

// Loads the synthesiser at the first play that needs it and keeps it for later ones. A failed load
// is remembered in synth_failed, so later plays neither search nor log again.
MidiSynth* Synth(Engine& e) {
  MediaState& m = e.media;
  if (m.synth && m.synth->Ready()) return m.synth.get();
  if (m.synth_failed) return nullptr;
  m.synth = std::make_unique<MidiSynth>();
  std::string sf = ChooseSoundFont(e);
  if (sf.empty() || !m.synth->Load(sf)) {
    LogWrite(e.log, LogLevel::kWarn, "MIDI: no General MIDI SoundFont could be loaded (%s); music stays silent",
             sf.empty() ? "none found" : sf.c_str());
    m.synth_failed = true;
    m.synth.reset();
    return nullptr;
  }
  return m.synth.get();
}

bool HasBackslash(const char* s) {
  for (const char* p = s; *p; ++p) {
    // The second byte of a CP932 pair may be 0x5C, the backslash's own value: 0x95 0x5C is one
    // character, not a separator. The p[1] test keeps a lone lead byte at the end from carrying
    // the loop past the terminator.
    if (IsCp932Lead(*p) && p[1]) {
      ++p;
      continue;
    }
    if (*p == '\\') return true;
  }
  return false;
}

// Starts the sequencer on MidiPath: the file is read and parsed each time,
// as an open of the device reads it.
void StartSequencer(Engine& e) {
  MidiState& s = e.media.midi;
  // The old play ends before the new file is read, so an unreadable or malformed file leaves
  // silence, not the previous music.
  StopMidi(e);
  std::vector<uint8_t> bytes;
  auto seq = std::make_shared<MidiSequence>();
  std::string why;
  if (!Files(e).ReadHostFile(s.path, &bytes) || !ParseMidiFile(bytes, seq.get(), &why)) {
    LogWrite(e.log, LogLevel::kWarn, "play_midi: %s: %s", s.path.c_str(), why.empty() ? "unreadable" : why.c_str());
    return;
  }
  MidiSynth* synth = Synth(e);
  if (!synth) return;
  // A negative count plays once, while 0 is passed on and repeats without end.
  StartPlay(e, s, MixChannel::kMidi, MakeMidiSource(*synth, seq, s.repeat < 0 ? 1 : s.repeat));
}

// Whether the file was found (a play error is silent).
bool PlayMciMidiFile(Engine& e, const char* name, int32_t repeat) {
  DiskFileSystem& fs = Files(e);
  std::string path;
  bool found = false;
  auto try_name = [&](const char* n) {
    std::string p;
    // Once a candidate is found, later calls do nothing, so the first hit wins: install_dir, then
    // exe_dir, then the name as given.
    if (!found && fs.ResolveExisting(n, &p) && std::filesystem::is_regular_file(p)) path = p, found = true;
  };
  if (HasBackslash(name)) {
    try_name(name);
  } else {
    char buf[kNameBuffer * 2];
    for (const char* dir : {e.storage.install_dir, e.storage.exe_dir}) {
      if (!dir[0]) continue;
      if (CombineName(buf, dir, name)) try_name(buf);
    }
    try_name(name);
  }
  // Returning here leaves the current play, its path and its repeat count untouched.
  if (!found) return false;
  e.media.midi.repeat = repeat;
  e.media.midi.path = path;
  StartSequencer(e);
  return true;
}

}  // namespace

void StopMidi(Engine& e) { StopPlay(e, e.media.midi, MixChannel::kMidi); }

Flow CmdPlayMidi(Engine& e) {
  StepHeader(e);
  const char* name = ReadStrOperand(e);
  int32_t repeat = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kNameBuffer];
  ExpandString(e, buf, sizeof(buf), name, kExpandFileName);
  // Only a missing file brings up the box; each retry searches the directories again, and any
  // other answer stops the program.
  while (!PlayMciMidiFile(e, buf, repeat)) {
    if (ErrorBox(e, "PlayMciMidiFIle に失敗しました", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
  return Flow::kNext;
}

Flow CmdStopMidi(Engine& e) {
  StepHeader(e);
  StopMidi(e);
  return Flow::kNext;
}

Flow CmdGetMidiPlaying(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, e.media.midi.playing);
  return Flow::kNext;
}
