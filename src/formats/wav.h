// RIFF WAVE images: parsing a file's fmt and data chunks with every size and
// field checked, and building the 44-byte canonical image the sound slots
// hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

constexpr size_t kWaveHeaderSize = 44;
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatFloat = 3;
// Above this a header is taken as damaged rather than as a sound.
constexpr uint32_t kWaveMaxRate = 384000;
constexpr uint16_t kWaveMaxChannels = 8;

struct WaveFormat {
  uint16_t format_tag = kWaveFormatPcm;
  uint16_t channels = 1;
  uint32_t sample_rate = 22050;
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 16;
};

struct WaveInfo {
  WaveFormat format;
  size_t data_offset = 0;  // of the first sample byte in the file
  size_t data_size = 0;    // whole frames only, inside the file
};

// Finds "fmt " and "data" in a RIFF WAVE file. False, with the reason in
// `why`, when a chunk leaves the file or the format cannot be played: PCM of
// 8, 16 or 32 bits or 32-bit float, 1 to 8 channels, a rate of 1 to 384000,
// a block align of channels × bytes per sample. A data chunk cut short by the
// file's end keeps what the file holds.
bool ParseWave(std::span<const uint8_t> file, WaveInfo* out, std::string* why);

// The 44-byte canonical header for `data_size` bytes of samples.
void WriteWaveHeader(const WaveFormat& f, uint32_t data_size, uint8_t out[kWaveHeaderSize]);

// Fills byte rate and block align from the rest.
WaveFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// Header followed by the samples.
std::vector<uint8_t> BuildWaveImage(const WaveFormat& f, std::span<const uint8_t> samples);

// Milliseconds of sound: data size × 1000 / byte rate, 0 for a zero rate.
uint32_t WaveLengthMs(uint64_t data_size, uint32_t byte_rate);
