// LZSS unpack throughput beside memcpy of the same output, and the packer's
// speed and ratio, on script-like and on random data.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/lzss.h"
#include "lzss_pack.h"
#include "platform/text_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compiled-script-like bytes: opcodes, small operands and CP932 message text.
Bytes ScriptLike(size_t n) {
  // Kept in UTF-8 here and converted to CP932 when appended. Drawing from so few phrases gives the
  // packer long repeats.
  static const char* const kPhrases[] = {"今日はいい天気ですね。",
                                         "「どこへ行くの？」",
                                         "彼女は静かに笑った。",
                                         "bg01.bmp",
                                         "se_door.wav",
                                         "もう一度、最初から。",
                                         "\\n",
                                         "窓の外では雨が降り続いていた。",
                                         "「待って！」",
                                         "ch_03a.bmp"};
  std::mt19937 rng(42);
  Bytes b;
  while (b.size() < n) {
    // Opcodes are multiples of 8 from 0 to 312, stored low byte first: 312 is 0x138 and becomes 38
    // 01.
    uint16_t op = static_cast<uint16_t>(rng() % 40 * 0x8);
    b.push_back(static_cast<uint8_t>(op));
    b.push_back(static_cast<uint8_t>(op >> 8));
    // Up to three operands of four bytes each, low byte first. Values stay below 1000, so the
    // upper two bytes are zero: 999 becomes E7 03 00 00.
    for (unsigned k = rng() % 4; k > 0; --k) {
      uint32_t v = rng() % 1000;
      for (int s = 0; s < 4; ++s) b.push_back(static_cast<uint8_t>(v >> (8 * s)));
    }
    if (rng() % 2) {
      std::string p = Utf8ToCp932(kPhrases[rng() % 10]);
      // The extra one takes in the terminating zero, so each text ends as a C string.
      b.insert(b.end(), p.c_str(), p.c_str() + p.size() + 1);
    }
  }
  // The loop adds whole records and can run past n; this cuts the last one off.
  b.resize(n);
  return b;
}

Bytes Random(size_t n) {
  std::mt19937 rng(7);
  // Random bytes hold hardly any repeats, so the packer finds little to shorten and the decoder
  // little to copy from earlier output.
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

constexpr size_t kSize = 1 << 20;

void Unpack(benchmark::State& state, const Bytes& data) {
  // Packed once before timing. The output buffer gets the exact original size, which the decoder
  // is told.
  Bytes member = LzssPack(data.data(), data.size());
  Bytes out(data.size());
  for (auto _ : state) {
    LzssStatus st = LzssDecode(member.data(), member.size(), out.data(), out.size());
    benchmark::DoNotOptimize(st);
    benchmark::ClobberMemory();
  }
  // Checked after the loop to keep the comparison out of the timing; every pass decodes the same
  // member into the same buffer.
  if (out != data) state.SkipWithError("decode differs from the input");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  // Packed size over original size, so 0.5 means half and a value above 1 means the data grew.
  state.counters["ratio"] = static_cast<double>(member.size()) / static_cast<double>(data.size());
}

void Copy(benchmark::State& state, const Bytes& data) {
  Bytes out(data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void Pack(benchmark::State& state, const Bytes& data) {
  size_t packed = 0;
  for (auto _ : state) {
    // A new vector on each pass, so its allocation counts towards the packing time.
    Bytes member = LzssPack(data.data(), data.size());
    packed = member.size();
    benchmark::DoNotOptimize(member.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(data.size());
}

void BM_UnpackScript(benchmark::State& s) { Unpack(s, ScriptLike(kSize)); }
void BM_MemcpyScript(benchmark::State& s) { Copy(s, ScriptLike(kSize)); }
void BM_UnpackRandom(benchmark::State& s) { Unpack(s, Random(kSize)); }
void BM_MemcpyRandom(benchmark::State& s) { Copy(s, Random(kSize)); }
void BM_PackScript(benchmark::State& s) { Pack(s, ScriptLike(kSize)); }
void BM_PackRandom(benchmark::State& s) { Pack(s, Random(kSize)); }

}  // namespace

BENCHMARK(BM_UnpackScript);
BENCHMARK(BM_MemcpyScript);
BENCHMARK(BM_UnpackRandom);
BENCHMARK(BM_MemcpyRandom);
BENCHMARK(BM_PackScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackRandom)->Unit(benchmark::kMillisecond);
