#include "formats/packed_wave.h"

#include <algorithm>
#include <cstring>

#include "formats/le_reader.h"
#include "formats/wav.h"

namespace {

constexpr int kFactorA[8] = {57, 57, 57, 57, 77, 102, 128, 153};
constexpr int kIndexB[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kStepsB[49] = {16,  17,  19,  21,  23,  25,  28,  31,  34,  37,  41,   45,   50,   55,   60,  66,  73,
                             80,  88,  97,  107, 118, 130, 143, 157, 173, 190, 209,  230,  253,  279,  307, 337, 371,
                             408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// The nibbles of one channel in a plain-nibble coding; past the end of the
// coded bytes there is none.
struct NibbleReader {
  std::span<const uint8_t> data;
  size_t start = 0;
  size_t length = 0;
  bool low_first = false;
  bool At(size_t k, unsigned* nibble) const {
    if (k / 2 >= length) return false;
    size_t byte = start + k / 2;
    bool low = ((k & 1) == 0) == low_first;
    *nibble = low ? (data[byte] & 0x0F) : (data[byte] >> 4);
    return true;
  }
};

void PutSample(uint8_t* out, size_t index, int out_bytes, int16_t s) {
  if (out_bytes == 2) {
    out[index * 2] = static_cast<uint8_t>(s);
    out[index * 2 + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
  } else {
    out[index] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) + 0x80);
  }
}

}  // namespace

int16_t StepPredictorA(PredictorA& p, unsigned nibble) {
  int32_t diff = (p.step * (2 * static_cast<int32_t>(nibble & 7) + 1)) >> 3;
  p.value = std::clamp(nibble & 8 ? p.value - diff : p.value + diff, -32768, 32767);
  p.step = std::clamp((p.step * kFactorA[nibble & 7]) >> 6, 127, 24576);
  return static_cast<int16_t>(p.value);
}

int16_t StepPredictorB(PredictorB& p, unsigned nibble) {
  int32_t diff = (kStepsB[p.index] * (2 * static_cast<int32_t>(nibble & 7) + 1)) >> 3;
  if (nibble & 8) diff = -diff;
  p.value = std::clamp(p.value + diff, -512, 511);
  p.index = std::clamp(p.index + kIndexB[nibble & 7], 0, 48);
  return static_cast<int16_t>(p.value * 64);
}

bool PrefixCodeReader::Next(unsigned* nibble) {
  if (bits < 8 && pos < data.size()) {
    buffer |= static_cast<uint32_t>(data[pos++]) << bits;
    bits += 8;
  }
  // Up to six leading ones, then a 0 and a bit that picks n or n + 8; six
  // ones are followed by two bits naming 15, 7, 6 or 14.
  int ones = 0;
  while (ones < 6 && ones < bits && ((buffer >> ones) & 1)) ++ones;
  int len;
  unsigned value;
  if (ones < 6) {
    len = ones + 2;
    if (len > bits) return false;
    value = ((buffer >> (ones + 1)) & 1) ? ones : ones + 8;
  } else {
    len = 8;
    if (len > bits) return false;
    static constexpr unsigned kTail[4] = {15, 6, 7, 14};  // bits (6, 7) read as b6 + 2 × b7
    value = kTail[(buffer >> 6) & 3];
  }
  buffer >>= len;
  bits -= len;
  *nibble = value;
  return true;
}

PackedCoding PackedCodingFor(uint32_t id) {
  PackedCoding c;
  switch (id) {
    case 1:
      c.out_bytes = 1;
      break;
    case 2:
      c.low_nibble_first = true, c.predictor_b = true;
      break;
    case 3:
      c.low_nibble_first = true, c.predictor_b = true, c.out_bytes = 1;
      break;
    case 4:
      c.prefix_code = true;
      break;
    case 8:
      c.channels = 2;
      break;
    case 9:
      c.channels = 2, c.out_bytes = 1;
      break;
    case 12:
      c.prefix_code = true, c.channels = 2;
      break;
    default:
      break;  // 0 and every unknown id
  }
  return c;
}

bool DecodePackedWave(std::span<const uint8_t> file, std::vector<uint8_t>* image, std::string* why) {
  if (file.size() < kPackedWaveHeaderSize) return Fail(why, "shorter than the packed sound header");
  const uint8_t* h = file.data() + 4;
  const ByteSpan wave = file.subspan(4);  // the WAVE header after the coding word
  if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVEfmt ", 8) != 0 || Le32(wave, 16) != 16 ||
      std::memcmp(h + 36, "data", 4) != 0)
    return Fail(why, "damaged WAVE header");
  WaveFormat f;
  f.format_tag = Le16(wave, 20);
  f.channels = Le16(wave, 22);
  f.sample_rate = Le32(wave, 24);
  f.byte_rate = Le32(wave, 28);
  f.block_align = Le16(wave, 32);
  f.bits = Le16(wave, 34);
  if (f.format_tag != kWaveFormatPcm || (f.bits != 8 && f.bits != 16) || f.channels == 0 || f.channels > 2 ||
      f.sample_rate == 0 || f.sample_rate > kWaveMaxRate || f.block_align != f.channels * (f.bits / 8))
    return Fail(why, "unplayable sound format");

  const PackedCoding c = PackedCodingFor(Le32(file, 0));
  std::span<const uint8_t> coded = file.subspan(kPackedWaveHeaderSize);
  const uint64_t m = coded.size();
  // The most samples per channel the coded bytes hold: two nibbles a byte,
  // each channel starting on a byte of its own; code C spends at least two
  // bits a nibble.
  uint64_t max_per_channel = c.prefix_code ? 4 * m / c.channels : (c.channels == 1 ? 2 * m : 2 * (m / 2));
  uint64_t unit = static_cast<uint64_t>(c.channels) * c.out_bytes;
  uint64_t d = Le32(wave, 40);
  uint64_t cap = std::min<uint64_t>(max_per_channel * unit, kPackedWaveMaxData);
  bool capped = d > cap;
  if (capped) d = cap;
  const size_t per_channel = static_cast<size_t>(d / unit);

  image->assign(kWaveHeaderSize + d, c.out_bytes == 1 ? 0x80 : 0x00);
  std::memcpy(image->data(), h, kWaveHeaderSize);
  if (capped) {
    Put32(image->data() + 4, static_cast<uint32_t>(d + 36));
    Put32(image->data() + 40, static_cast<uint32_t>(d));
  }
  uint8_t* out = image->data() + kWaveHeaderSize;

  // Each channel of a two-channel plain coding owns a run of whole bytes;
  // a file shorter than the header's size splits what it has in two.
  size_t channel_bytes = c.channels == 1 ? coded.size() : std::min<size_t>((per_channel + 1) / 2, coded.size() / 2);
  PrefixCodeReader prefix{coded};
  for (int ch = 0; ch < c.channels; ++ch) {
    PredictorA a;
    PredictorB b;
    NibbleReader plain{coded, ch * channel_bytes, channel_bytes, c.low_nibble_first};
    for (size_t k = 0; k < per_channel; ++k) {
      unsigned n;
      bool have = c.prefix_code ? prefix.Next(&n) : plain.At(k, &n);
      if (!have) break;  // the rest stays silent
      int16_t s = c.predictor_b ? StepPredictorB(b, n) : StepPredictorA(a, n);
      PutSample(out, k * c.channels + ch, c.out_bytes, s);
    }
  }
  return true;
}
