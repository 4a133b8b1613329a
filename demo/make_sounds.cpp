// Writes the demo's sounds: MUSIC.MID, a short piece in two tracks, and
// CHIME.PCK, a bell in the packed coding 0 (step-adaptive ADPCM), encoded
// by trying every nibble against the decoder's own predictor.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/packed_wave.h"
#include "formats/wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a MIDI file and a packed bell sound in memory and writes them to the two paths given.
// Music hands events at absolute ticks to Track, which stores the distances between them as
// variable-length numbers, and Chunk then frames the finished tracks. Chime runs the decoder's
// predictor while encoding, so each code is chosen from what the decoder will really have reached.
void Vlq(Bytes& out, uint32_t v) {
  uint8_t b[5];
  int n = 0;
  // Groups of seven bits are gathered lowest first and sent in reverse, with the high bit set on
  // all but the last: 480 becomes 83 60. Five groups hold any 32-bit value, and 0 still gives one
  // byte.
  b[n++] = v & 0x7F;
  while (v >>= 7) b[n++] = 0x80 | (v & 0x7F);
  while (n) out.push_back(b[--n]);
}

struct Track {
  Bytes bytes;
  uint32_t last = 0;
  // Ticks must not go backwards within a track, or the unsigned difference wraps to a huge delay.
  void At(uint32_t tick, std::initializer_list<uint8_t> ev) {
    Vlq(bytes, tick - last);
    last = tick;
    bytes.insert(bytes.end(), ev);
  }
};

void Chunk(Bytes& f, const char* id, const Bytes& body) {
  f.insert(f.end(), id, id + 4);
  uint32_t n = static_cast<uint32_t>(body.size());
  // The length goes out highest byte first: 6 is 00 00 00 06.
  for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<uint8_t>(n >> s));
  f.insert(f.end(), body.begin(), body.end());
}

// Eight bars at 84 bpm: broken chords on a piano over held strings.
Bytes Music() {
  const int q = 480;
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};  // Am F C G
  Track melody, pad;
  melody.At(0, {0xFF, 0x51, 0x03, 0x0A, 0xE6, 0x0E});  // 714286 us a quarter
  melody.At(0, {0xC0, 0});
  pad.At(0, {0xC1, 48});
  pad.At(0, {0xB1, 7, 70});
  uint32_t t = 0;
  for (int bar = 0; bar < 8; ++bar) {
    const int* c = chords[bar % 4];
    pad.At(t, {0x91, uint8_t(c[0] - 12), 60});
    pad.At(t, {0x91, uint8_t(c[2]), 50});
    for (int n = 0; n < 8; ++n) {
      // The second half of the bar moves up an octave; bar 0 plays 57 60 64 57 72 76 69 72.
      uint8_t key = static_cast<uint8_t>(c[n % 3] + (n >= 4 ? 12 : 0));
      melody.At(t + n * q / 2, {0x90, key, uint8_t(n == 0 ? 90 : 70)});
      melody.At(t + n * q / 2 + q / 2 - 20, {0x80, key, 0});
    }
    t += 4 * q;
    // t is already at the next bar, so the held notes end 10 ticks before the next chord starts
    // and the order stays ascending.
    pad.At(t - 10, {0x81, uint8_t(c[0] - 12), 0});
    pad.At(t - 10, {0x81, uint8_t(c[2]), 0});
  }
  melody.At(t, {0xFF, 0x2F, 0x00});
  pad.At(t, {0xFF, 0x2F, 0x00});
  Bytes f;
  Chunk(f, "MThd", {0, 1, 0, 2, uint8_t(q >> 8), uint8_t(q & 0xFF)});
  Chunk(f, "MTrk", melody.bytes);
  Chunk(f, "MTrk", pad.bytes);
  return f;
}

// 0.8 s of a decaying two-partial bell at 22050 Hz, as coding 0.
Bytes Chime() {
  const uint32_t rate = 22050;
  const size_t n = rate * 8 / 10;
  Bytes coded;
  PredictorA p;
  uint8_t byte = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double s = std::exp(-5 * t) * (0.6 * std::sin(2 * M_PI * 1320 * t) + 0.3 * std::sin(2 * M_PI * 2640 * t));
    int target = static_cast<int>(s * 20000);
    unsigned best = 0;
    long best_err = -1;
    for (unsigned nib = 0; nib < 16; ++nib) {
      // Each nibble is tried on a copy, leaving p untouched until the best is known; on a tie the
      // lowest nibble wins.
      PredictorA trial = p;
      long err = std::labs(long{StepPredictorA(trial, nib)} - target);
      if (best_err < 0 || err < best_err) best = nib, best_err = err;
    }
    StepPredictorA(p, best);
    // The earlier sample of a pair takes the high nibble: 3 then 10 pack to 3A.
    if (i % 2 == 0) {
      byte = static_cast<uint8_t>(best << 4);
    } else {
      coded.push_back(static_cast<uint8_t>(byte | best));
    }
  }
  if (n % 2) coded.push_back(byte);
  Bytes f(kPackedWaveHeaderSize, 0);  // coding id 0
  // The size given is that of the decoded sound, 17640 samples * 2 = 35280 bytes, not of the 8820
  // coded bytes.
  WriteWaveHeader(PcmFormat(1, rate, 16), static_cast<uint32_t>(n * 2), f.data() + 4);
  f.insert(f.end(), coded.begin(), coded.end());
  return f;
}

bool Write(const std::string& path, const Bytes& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first so that the file is closed even after a short write; it can also report a
  // buffered write that failed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_sounds MUSIC.MID CHIME.PCK\n");
    return 2;
  }
  if (!Write(argv[1], Music()) || !Write(argv[2], Chime())) {
    std::perror("make_sounds");
    return 1;
  }
  return 0;
}
