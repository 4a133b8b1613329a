// The packed sound format: a coding id, the canonical WAVE header of the
// decoded result, then 4-bit ADPCM in one of several codings. Decoding gives
// the plain WAVE image a sound slot holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr size_t kPackedWaveHeaderSize = 48;  // coding id + canonical header
// More decoded sound than this (about 50 minutes of CD-quality stereo) is
// taken for a damaged size, not for a sound.
constexpr uint32_t kPackedWaveMaxData = 512u << 20;

// Step-adaptive predictor.
struct PredictorA {
  int32_t step = 127;
  int32_t value = 0;
};
int16_t StepPredictorA(PredictorA& p, unsigned nibble);

// Table-indexed predictor over the 49-entry step table; the sample is the
// 10-bit value scaled to 16 bits.
struct PredictorB {
  int32_t index = 0;
  int32_t value = 0;
};
int16_t StepPredictorB(PredictorB& p, unsigned nibble);

// Prefix-coded nibbles, bits read least-significant first.
struct PrefixCodeReader {
  std::span<const uint8_t> data;
  size_t pos = 0;
  uint32_t buffer = 0;
  int bits = 0;
  // False when the input ends before a whole code word.
  bool Next(unsigned* nibble);
};

// How one coding id lays out its nibbles and what it produces.
struct PackedCoding {
  bool prefix_code = false;  // coding C instead of plain nibbles
  bool low_nibble_first = false;
  bool predictor_b = false;
  int channels = 1;
  int out_bytes = 2;  // per sample: 2 (16-bit) or 1 (8-bit unsigned)
};
PackedCoding PackedCodingFor(uint32_t id);

// Decodes a packed file (starting with its coding id) into a 44-byte header
// plus samples. The header is checked (magic words, fmt size, a playable PCM
// format); the data size is capped by what the coded bytes can produce and
// by kPackedWaveMaxData, and the header is patched when it is. Coded input
// that ends early decodes as silence. False, with the reason, when the file
// cannot be decoded.
bool DecodePackedWave(std::span<const uint8_t> file, std::vector<uint8_t>* image, std::string* why);
