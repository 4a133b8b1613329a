// General MIDI through FluidSynth, rendered into the mixer (never through
// FluidSynth's own audio driver). One synthesiser lives as long as the
// engine's media state; each play is a source over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/midi_file.h"
#include "media/audio_source.h"

struct MidiSynthImpl;

class MidiSynth {
 public:
  MidiSynth();
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;
  // Loads the SoundFont; false when it cannot be read.
  bool Load(const std::string& soundfont_path);
  bool Ready() const;
  MidiSynthImpl* impl() { return impl_.get(); }

 private:
  std::unique_ptr<MidiSynthImpl> impl_;
};

// Plays a sequence `repeat` times (0 = without end). A pass ends when its
// last event has sounded, and the next begins in the same sample.
std::unique_ptr<AudioSource> MakeMidiSource(MidiSynth& synth, std::shared_ptr<const MidiSequence> seq, int repeat);

// The first General MIDI SoundFont of the system, or "" when none is found.
std::string FindSystemSoundFont();
