#include "media/midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>

struct MidiSynthImpl {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  int font = -1;
};

namespace {

class MidiSource : public AudioSource {
 public:
  MidiSource(MidiSynthImpl* s, std::shared_ptr<const MidiSequence> seq, int repeat)
      : s_(s), seq_(std::move(seq)), repeat_(repeat) {
    end_frame_ = FrameAt(seq_->end_us);
    // A file without length plays once, at once, even when repeating.
    if (end_frame_ == 0) repeat_ = 1;
  }

  SourceResult Render(float* out, size_t frames) override {
    SourceResult r;
    if (!started_) {
      // A new play starts from a reset synthesiser, whatever played before.
      fluid_synth_system_reset(s_->synth);
      started_ = true;
    }
    for (;;) {
      // Events due now, then synthesis up to the next event or the pass end.
      while (next_ < seq_->events.size() && FrameAt(seq_->events[next_].time_us) <= pos_) Send(seq_->events[next_++]);
      if (pos_ >= end_frame_ && next_ >= seq_->events.size()) {
        ++pass_;
        if (repeat_ != 0 && pass_ >= repeat_) {
          r.finished = true;
          break;
        }
        ++r.passes_ended;
        Restart();
        continue;
      }
      if (r.frames >= frames) break;
      uint64_t until = end_frame_;
      if (next_ < seq_->events.size()) until = std::min(until, FrameAt(seq_->events[next_].time_us));
      size_t n = static_cast<size_t>(std::min<uint64_t>(frames - r.frames, until - pos_));
      fluid_synth_write_float(s_->synth, static_cast<int>(n), out + r.frames * 2, 0, 2, out + r.frames * 2, 1, 2);
      pos_ += n;
      r.frames += n;
    }
    // After the last pass the tail (release, reverb) is cut; the rest of the
    // block is silence.
    std::fill(out + r.frames * 2, out + frames * 2, 0.0f);
    return r;
  }

 private:
  uint64_t FrameAt(uint64_t us) const {
    return static_cast<uint64_t>(static_cast<unsigned __int128>(us) * kMixRate / 1000000);
  }
  void Send(const MidiEvent& e) {
    int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(s_->synth, ch, e.data1);
        break;
      case 0x90:
        fluid_synth_noteon(s_->synth, ch, e.data1, e.data2);
        break;
      case 0xA0:
        fluid_synth_key_pressure(s_->synth, ch, e.data1, e.data2);
        break;
      case 0xB0:
        fluid_synth_cc(s_->synth, ch, e.data1, e.data2);
        break;
      case 0xC0:
        fluid_synth_program_change(s_->synth, ch, e.data1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(s_->synth, ch, e.data1);
        break;
      case 0xE0:
        fluid_synth_pitch_bend(s_->synth, ch, e.data1 | (e.data2 << 7));
        break;
      case 0xF0:
        if (e.sysex_length > 0 && e.sysex_offset + static_cast<uint64_t>(e.sysex_length) <= seq_->sysex.size())
          fluid_synth_sysex(s_->synth, reinterpret_cast<const char*>(seq_->sysex.data() + e.sysex_offset),
                            static_cast<int>(e.sysex_length), nullptr, nullptr, nullptr, 0);
        break;
      default:
        break;
    }
  }
  void Restart() {
    // Notes still held end with the pass; controllers go back as a fresh
    // open of the sequencer would leave them.
    for (int ch = 0; ch < 16; ++ch) {
      fluid_synth_all_notes_off(s_->synth, ch);
      fluid_synth_cc(s_->synth, ch, 121, 0);
    }
    next_ = 0;
    pos_ = 0;
  }

  MidiSynthImpl* s_;
  std::shared_ptr<const MidiSequence> seq_;
  int repeat_;
  int pass_ = 0;
  bool started_ = false;
  size_t next_ = 0;
  uint64_t pos_ = 0;
  uint64_t end_frame_ = 0;
};

}  // namespace

MidiSynth::MidiSynth() : impl_(std::make_unique<MidiSynthImpl>()) {}

MidiSynth::~MidiSynth() {
  if (impl_->synth) delete_fluid_synth(impl_->synth);
  if (impl_->settings) delete_fluid_settings(impl_->settings);
}

bool MidiSynth::Load(const std::string& soundfont_path) {
  if (!impl_->settings) {
    // FluidSynth reports through stderr by default; the engine's log is the
    // place for its complaints, and a missing font is reported by the caller.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
    impl_->settings = new_fluid_settings();
    fluid_settings_setnum(impl_->settings, "synth.sample-rate", kMixRate);
    fluid_settings_setint(impl_->settings, "synth.cpu-cores", 1);
    impl_->synth = new_fluid_synth(impl_->settings);
  }
  if (!impl_->synth) return false;
  if (impl_->font >= 0) {
    fluid_synth_sfunload(impl_->synth, impl_->font, 1);
    impl_->font = -1;
  }
  int id = fluid_synth_sfload(impl_->synth, soundfont_path.c_str(), 1);
  if (id == FLUID_FAILED) return false;
  impl_->font = id;
  return true;
}

bool MidiSynth::Ready() const { return impl_->synth && impl_->font >= 0; }

std::unique_ptr<AudioSource> MakeMidiSource(MidiSynth& synth, std::shared_ptr<const MidiSequence> seq, int repeat) {
  return std::make_unique<MidiSource>(synth.impl(), std::move(seq), repeat);
}

std::string FindSystemSoundFont() {
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                        "/usr/share/sounds/sf2/default-GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return "";
}
