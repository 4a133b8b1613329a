// Sound: one 16 ms mixer tick with every channel busy (FluidSynth, a CD track
// decoded from a file, a converted WAVE), decoding a minute of packed sound,
// and FluidSynth's render speed against real time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "../tests/midi_builder.h"
#include "formats/midi_file.h"
#include "formats/packed_wave.h"
#include "formats/wav.h"
#include "media/cd_source.h"
#include "media/midi_synth.h"
#include "media/mixer.h"
#include "media/pcm_source.h"
#include "media/resample.h"

namespace {

// A minute of sixteenth notes on four channels at 120 bpm.
std::shared_ptr<const MidiSequence> BusySong() {
  MidiBuilder t;
  for (int ch = 0; ch < 4; ++ch) t.Program(0, ch, ch * 8);
  // With 480 ticks to the beat, 120 ticks are a sixteenth and 120 * 480 ticks are 120 beats, a
  // minute at MIDI's default tempo. Pitches climb twelve semitone steps and start over: channel 3
  // at tick 1560 is on step 13, so it plays 48 + 21 + 1 = 70.
  for (uint32_t tick = 0; tick < 120 * 480; tick += 120)
    for (int ch = 0; ch < 4; ++ch) t.Note(tick, ch, 48 + ch * 7 + static_cast<int>(tick / 120 % 12), 100, 110);
  t.End(120 * 480);
  auto seq = std::make_shared<MidiSequence>();
  std::string why;
  ParseMidiFile(MidiFileOf(480, {t}), seq.get(), &why);
  return seq;
}

// Makes 16-bit mono noise at 22050 Hz, two bytes a frame, and converts it to the mix format here,
// so that the conversion stays out of the measured tick.
std::shared_ptr<std::vector<float>> Noise(size_t frames) {
  std::vector<uint8_t> s(frames * 2);
  std::mt19937 rng(1);
  for (auto& b : s) b = static_cast<uint8_t>(rng());
  auto pcm = std::make_shared<std::vector<float>>();
  ResampleToMix(PcmFormat(1, 22050, 16), s, pcm.get());
  return pcm;
}

void BM_MixerTickAllChannels(benchmark::State& state) {
  MidiSynth synth;
  std::string sf = FindSystemSoundFont();
  if (sf.empty() || !synth.Load(sf)) {
    state.SkipWithError("no SoundFont");
    // SkipWithError only marks the run as failed; the return is what keeps the rest from running.
    return;
  }
  auto dir = std::filesystem::temp_directory_path() / "qelbo-bench-audio";
  std::filesystem::create_directories(dir);
  std::string track = (dir / "track02.ogg").string();
  // The shell's status is nonzero both when sox is missing and when it fails, so one test covers
  // the two cases.
  if (std::system(("sox -n -r 44100 -c 2 " + track + " synth 60 sine 440 >/dev/null 2>&1").c_str()) != 0) {
    state.SkipWithError("sox is needed for the CD track");
    return;
  }
  // Declared after synth so that the mixer, with the MIDI source made from synth, is destroyed
  // first.
  Mixer m;
  m.Play(MixChannel::kMidi, MakeMidiSource(synth, BusySong(), 0));
  m.Play(MixChannel::kCd, MakeCdSource({{track, false, 0, 60 * kMixRate}}, 0));
  m.Play(MixChannel::kWave, std::make_unique<PcmSource>(Noise(22050 * 5), true));
  m.SetMainGain(40000);
  std::vector<int16_t> out(kMixFramesPerTick * 2);
  for (auto _ : state) {
    m.Render(out.data(), kMixFramesPerTick);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MixerTickAllChannels)->Unit(benchmark::kMicrosecond);

void BM_DecodePackedMinute(benchmark::State& state) {
  const uint32_t id = static_cast<uint32_t>(state.range(0));
  PackedCoding c = PackedCodingFor(id);
  const uint32_t rate = 22050;
  // Size of the decoded sound, which goes into the WAVE header. One channel at two bytes a sample
  // gives 60 * 22050 * 2 = 2646000.
  uint32_t d = 60 * rate * c.channels * c.out_bytes;
  // The coding id takes the first four bytes and the WAVE header follows it; the coded data is
  // appended after this fixed-size part.
  std::vector<uint8_t> file(kPackedWaveHeaderSize);
  std::memcpy(file.data(), &id, 4);
  WriteWaveHeader(PcmFormat(static_cast<uint16_t>(c.channels), rate, static_cast<uint16_t>(c.out_bytes * 8)), d,
                  file.data() + 4);
  std::mt19937 rng(3);
  // One random byte stands for two samples, so a mono minute takes 661500 bytes.
  for (uint32_t i = 0; i < 60 * rate * c.channels / 2; ++i) file.push_back(static_cast<uint8_t>(rng()));
  std::vector<uint8_t> image;
  std::string why;
  for (auto _ : state) {
    DecodePackedWave(file, &image, &why);
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_DecodePackedMinute)->Arg(0)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_FluidSynthRealTimeFactor(benchmark::State& state) {
  MidiSynth synth;
  std::string sf = FindSystemSoundFont();
  if (sf.empty() || !synth.Load(sf)) {
    state.SkipWithError("no SoundFont");
    return;
  }
  auto src = MakeMidiSource(synth, BusySong(), 0);
  std::vector<float> buf(kMixRate * 2);
  // Total over all passes. The counter divides its seconds of music by the time spent, so 60
  // seconds rendered in half a second shows as 120.
  size_t frames = 0;
  for (auto _ : state) {
    src->Render(buf.data(), kMixRate);  // one second of music
    frames += kMixRate;
  }
  // Seconds of music rendered per second of CPU.
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(frames) / kMixRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FluidSynthRealTimeFactor)->Unit(benchmark::kMillisecond);

}  // namespace
