// Sound files on arbitrary bytes: the RIFF WAVE parser, every packed coding
// (the input's first word is replaced by each id in turn) and the MIDI
// reader. Reads stay inside the file, the decoded size inside its bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/midi_file.h"
#include "formats/packed_wave.h"
#include "formats/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  WaveInfo info;
  std::string why;
  if (ParseWave(file, &info, &why)) {
    if (info.data_offset + info.data_size > file.size()) std::abort();
    if (info.format.block_align == 0 || info.data_size % info.format.block_align) std::abort();
  }
  static const uint32_t kIds[] = {0, 1, 2, 3, 4, 5, 8, 9, 12, 0xFFFFFFFF};
  for (uint32_t id : kIds) {
    if (file.size() >= 4) std::memcpy(file.data(), &id, 4);
    std::vector<uint8_t> image;
    if (!DecodePackedWave(file, &image, &why)) continue;
    if (image.size() < kWaveHeaderSize) std::abort();
    uint64_t coded = file.size() - kPackedWaveHeaderSize;
    if (image.size() - kWaveHeaderSize > 8 * coded) std::abort();
    uint32_t d;
    std::memcpy(&d, image.data() + 40, 4);
    if (d != image.size() - kWaveHeaderSize) std::abort();
  }
  MidiSequence seq;
  if (ParseMidiFile(std::vector<uint8_t>(data, data + size), &seq, &why)) {
    for (const MidiEvent& e : seq.events) {
      if (e.time_us > seq.end_us) std::abort();
      if (e.status == 0xF0 && e.sysex_offset + static_cast<uint64_t>(e.sysex_length) > seq.sysex.size()) std::abort();
    }
  }
  return 0;
}
