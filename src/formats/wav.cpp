/*
 * Finds the format and the samples in a WAVE image held in memory, and builds such images with a
 * fixed 44-byte header. ParseWave walks the chunks into a local WaveInfo, has CheckFormat pass the
 * fmt fields before it accepts a data chunk, and fills the caller's struct only on success. In the
 * other direction PcmFormat works out the dependent fields, and BuildWaveImage sizes the buffer
 * and has WriteWaveHeader fill its front.
 */
#include "formats/wav.h"

#include <cstring>

#include "formats/le_reader.h"

namespace {

void Put32(uint8_t* p, uint32_t v) {
  // Lowest byte first, whatever the byte order of the host.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool CheckFormat(const WaveFormat& f, std::string* why) {
  bool pcm = f.format_tag == kWaveFormatPcm && (f.bits == 8 || f.bits == 16 || f.bits == 32);
  bool flt = f.format_tag == kWaveFormatFloat && f.bits == 32;
  if (!pcm && !flt) return Fail(why, "unsupported sample format");
  if (f.channels == 0 || f.channels > kWaveMaxChannels) return Fail(why, "bad channel count");
  if (f.sample_rate == 0 || f.sample_rate > kWaveMaxRate) return Fail(why, "bad sample rate");
  // Two channels of 16 bits need 2 × 2 = 4. With the channel and bit checks above, a block align
  // that passes is at least 1, so ParseWave can divide by it.
  if (f.block_align != f.channels * (f.bits / 8)) return Fail(why, "bad block align");
  return true;
}

}  // namespace

WaveFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.channels = channels;
  f.sample_rate = rate;
  f.bits = bits;
  f.block_align = static_cast<uint16_t>(channels * (bits / 8));
  f.byte_rate = rate * f.block_align;
  return f;
}

bool ParseWave(std::span<const uint8_t> file, WaveInfo* out, std::string* why) {
  // The size is tested first, so both compares stay inside the file.
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return Fail(why, "not a RIFF WAVE file");
  // The RIFF size may overstate the file (writers that never patched it);
  // chunks are walked against the real end.
  size_t end = file.size();
  size_t pos = 12;
  bool have_fmt = false;
  WaveInfo info;
  // A chunk header of 8 bytes must fit, so body never exceeds end and end - body cannot wrap.
  while (pos + 8 <= end) {
    const uint8_t* c = file.data() + pos;
    uint32_t size = Le32(file, pos + 4);
    size_t body = pos + 8;
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (size < 16 || size > end - body) return Fail(why, "fmt chunk outside the file");
      const ByteSpan f = file.subspan(body, size);
      info.format.format_tag = Le16(f, 0);
      info.format.channels = Le16(f, 2);
      info.format.sample_rate = Le32(f, 4);
      info.format.byte_rate = Le32(f, 8);
      info.format.block_align = Le16(f, 12);
      info.format.bits = Le16(f, 14);
      // The extensible form names its real coding in the sub-format.
      if (info.format.format_tag == 0xFFFE && size >= 40) info.format.format_tag = Le16(f, 24);
      if (!CheckFormat(info.format, why)) return false;
      have_fmt = true;
    } else if (std::memcmp(c, "data", 4) == 0) {
      if (!have_fmt) return Fail(why, "data chunk before the fmt chunk");
      size_t avail = end - body;
      size_t n = size < avail ? size : avail;
      // Drops a trailing partial frame: with a block align of 4, 10 bytes become 8.
      n -= n % info.format.block_align;
      info.data_offset = body;
      info.data_size = n;
      *out = info;
      return true;
    }
    // Any other chunk that overruns the file ends the walk, and the parse fails below.
    if (size > end - body) break;
    // Chunks start on even offsets: a size of 5 moves on by 8 + 6 bytes.
    pos = body + size + (size & 1);
  }
  return Fail(why, have_fmt ? "no data chunk" : "no fmt chunk");
}

void WriteWaveHeader(const WaveFormat& f, uint32_t data_size, uint8_t out[kWaveHeaderSize]) {
  std::memcpy(out, "RIFF", 4);
  // The 36 header bytes that follow this size field are counted with the samples.
  Put32(out + 4, data_size + 36);
  std::memcpy(out + 8, "WAVEfmt ", 8);
  Put32(out + 16, 16);
  Put16(out + 20, f.format_tag);
  Put16(out + 22, f.channels);
  Put32(out + 24, f.sample_rate);
  Put32(out + 28, f.byte_rate);
  Put16(out + 32, f.block_align);
  Put16(out + 34, f.bits);
  std::memcpy(out + 36, "data", 4);
  Put32(out + 40, data_size);
}

std::vector<uint8_t> BuildWaveImage(const WaveFormat& f, std::span<const uint8_t> samples) {
  std::vector<uint8_t> image(kWaveHeaderSize + samples.size());
  WriteWaveHeader(f, static_cast<uint32_t>(samples.size()), image.data());
  // An empty span may hold a null pointer, which memcpy must not be given.
  if (!samples.empty()) std::memcpy(image.data() + kWaveHeaderSize, samples.data(), samples.size());
  return image;
}

uint32_t WaveLengthMs(uint64_t data_size, uint32_t byte_rate) {
  if (byte_rate == 0) return 0;
  // Multiplied in 64 bits before dividing: 88200 bytes at 44100 a second give 2000.
  uint64_t ms = data_size * 1000 / byte_rate;
  return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
}
