// The packed sound codings: predictor A and code C against hand-computed
// vectors, predictor B against sox's Dialogic ADPCM decoder, and the file
// layouts and their checks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "audio_test_files.h"
#include "formats/packed_wave.h"
#include "formats/wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A packed file: coding id, canonical header for `d` data bytes, coded bytes.
Bytes Packed(uint32_t id, uint16_t channels, uint16_t bits, uint32_t d, const Bytes& coded) {
  Bytes f(kPackedWaveHeaderSize);
  std::memcpy(f.data(), &id, 4);
  WriteWaveHeader(PcmFormat(channels, 22050, bits), d, f.data() + 4);
  f.insert(f.end(), coded.begin(), coded.end());
  return f;
}

std::vector<int16_t> Samples16(const Bytes& image) {
  std::vector<int16_t> s((image.size() - kWaveHeaderSize) / 2);
  std::memcpy(s.data(), image.data() + kWaveHeaderSize, s.size() * 2);
  return s;
}

TEST(PackedWave, PredictorAHandVectors) {
  // Worked by hand from the step rule: diff = step × (2m + 1) / 8, step × F / 64.
  PredictorA p;
  const struct {
    unsigned n;
    int value, step;
  } steps[] = {{7, 238, 303}, {7, 806, 724}, {8, 716, 644}, {15, -491, 1539}, {0, -299, 1370}};
  for (auto s : steps) {
    EXPECT_EQ(StepPredictorA(p, s.n), s.value) << s.n;
    EXPECT_EQ(p.step, s.step) << s.n;
  }
  PredictorA low;
  for (int i = 0; i < 50; ++i) StepPredictorA(low, 0);
  EXPECT_EQ(low.step, 127);
  PredictorA high;
  int16_t v = 0;
  for (int i = 0; i < 50; ++i) v = StepPredictorA(high, 7);
  EXPECT_EQ(high.step, 24576);
  EXPECT_EQ(v, 32767);
  for (int i = 0; i < 50; ++i) v = StepPredictorA(high, 15);
  EXPECT_EQ(v, -32768);
}

TEST(PackedWave, PrefixCodeTable) {
  // Every code word of the table in reading order, packed least-significant
  // bit first; decoding gives the nibbles back.
  const char* words[16] = {"01", "101", "1101", "11101", "111101", "1111101", "11111110", "11111101",
                           "00", "100", "1100", "11100", "111100", "1111100", "11111111", "11111100"};
  Bytes packed;
  int bit = 0;
  for (const char* w : words)
    for (const char* c = w; *c; ++c, ++bit) {
      if (bit % 8 == 0) packed.push_back(0);
      if (*c == '1') packed.back() |= static_cast<uint8_t>(1u << (bit % 8));
    }
  PrefixCodeReader r{packed};
  for (unsigned want = 0; want < 16; ++want) {
    unsigned n = 99;
    ASSERT_TRUE(r.Next(&n)) << want;
    EXPECT_EQ(n, want);
  }
  // 0x5D read from bit 0: 1 0 1 (nibble 1), then 1 1 0 1 (nibble 2); the last
  // bit starts a word that never ends.
  Bytes one = {0x5D};
  PrefixCodeReader r2{one};
  unsigned a, b, c;
  ASSERT_TRUE(r2.Next(&a));
  ASSERT_TRUE(r2.Next(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_FALSE(r2.Next(&c));
}

TEST(PackedWave, PredictorBMatchesSoxDialogicAdpcm) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  // sox keeps 12 bits and scales by 16; ours keeps 10 bits and scales by 64,
  // so the two agree (ours = 4 × sox) while the value stays inside -512..511.
  auto dir = AudioScratchDir("predictor_b");
  std::mt19937 rng(7);
  for (int round = 0; round < 4; ++round) {
    // Random nibbles, steered (sign against the value, large magnitudes only
    // while the step is small) so that the value stays inside the range both
    // decoders share.
    std::vector<unsigned> nib(4000);
    PredictorB steer;
    for (auto& n : nib) {
      n = steer.index < 24 ? rng() % 8 : rng() % 4;
      if (steer.value > 0 || (steer.value == 0 && rng() % 2)) n |= 8;
      StepPredictorB(steer, n);
    }
    Bytes vox;  // sox reads the high nibble first
    for (size_t i = 0; i < nib.size(); i += 2) vox.push_back(static_cast<uint8_t>(nib[i] << 4 | nib[i + 1]));
    WriteBytes(dir / "in.vox", vox);
    ASSERT_TRUE(RunTool("sox -t vox -r 8000 " + (dir / "in.vox").string() + " -t s16 " + (dir / "out.raw").string()));
    Bytes raw = ReadBytes(dir / "out.raw");
    ASSERT_EQ(raw.size(), nib.size() * 2);
    PredictorB p;
    size_t compared = 0;
    for (size_t i = 0; i < nib.size(); ++i) {
      int16_t ours = StepPredictorB(p, nib[i]);
      int16_t theirs;
      std::memcpy(&theirs, raw.data() + 2 * i, 2);
      if (theirs / 16 > 511 || theirs / 16 < -512) break;  // sox's wider range takes over
      ASSERT_EQ(ours, theirs * 4) << "round " << round << " sample " << i;
      ++compared;
    }
    EXPECT_EQ(compared, nib.size());
  }
  PredictorB b;
  for (int i = 0; i < 100; ++i) StepPredictorB(b, 7);
  EXPECT_EQ(b.index, 48);
  EXPECT_EQ(b.value, 511);
}

TEST(PackedWave, CodingLayouts) {
  // Reference samples from the predictors themselves, fed the nibbles in the
  // order each coding defines.
  auto a_run = [](std::initializer_list<unsigned> ns) {
    PredictorA p;
    std::vector<int16_t> out;
    for (unsigned n : ns) out.push_back(StepPredictorA(p, n));
    return out;
  };
  auto b_run = [](std::initializer_list<unsigned> ns) {
    PredictorB p;
    std::vector<int16_t> out;
    for (unsigned n : ns) out.push_back(StepPredictorB(p, n));
    return out;
  };
  Bytes image;
  std::string why;

  // Coding 0, D = 8: four samples from two bytes, high nibble first.
  ASSERT_TRUE(DecodePackedWave(Packed(0, 1, 16, 8, {0x71, 0x9C}), &image, &why)) << why;
  EXPECT_EQ(Samples16(image), a_run({7, 1, 9, 12}));
  // Coding 5 is coding 0.
  Bytes image5;
  ASSERT_TRUE(DecodePackedWave(Packed(5, 1, 16, 8, {0x71, 0x9C}), &image5, &why));
  EXPECT_EQ(image5, image);
  // Coding 2: low nibble first through predictor B.
  ASSERT_TRUE(DecodePackedWave(Packed(2, 1, 16, 8, {0x71, 0x9C}), &image, &why));
  EXPECT_EQ(Samples16(image), b_run({1, 7, 12, 9}));
  // Coding 4: code C, 0x5D = nibbles 1, 2; the input then ends: silence.
  ASSERT_TRUE(DecodePackedWave(Packed(4, 1, 16, 6, {0x5D}), &image, &why));
  std::vector<int16_t> want = a_run({1, 2});
  want.push_back(0);
  EXPECT_EQ(Samples16(image), want);
  // Coding 8: left nibbles, then right nibbles from a fresh byte, interleaved.
  ASSERT_TRUE(DecodePackedWave(Packed(8, 2, 16, 12, {0x71, 0x90, 0x3F, 0x40}), &image, &why));
  auto l = a_run({7, 1, 9}), r = a_run({3, 15, 4});
  EXPECT_EQ(Samples16(image), (std::vector<int16_t>{l[0], r[0], l[1], r[1], l[2], r[2]}));
  // Coding 12: one bit reader runs on from the left channel into the right.
  ASSERT_TRUE(DecodePackedWave(Packed(12, 2, 16, 4, {0x5D}), &image, &why));
  l = a_run({1}), r = a_run({2});
  EXPECT_EQ(Samples16(image), (std::vector<int16_t>{l[0], r[0]}));
}

TEST(PackedWave, EightBitCodingsFillTheWholeOutput) {
  std::string why;
  Bytes image;
  // Coding 1, D = 4: four 8-bit samples from two bytes (the high byte + 0x80).
  ASSERT_TRUE(DecodePackedWave(Packed(1, 1, 8, 4, {0x77, 0x77}), &image, &why)) << why;
  PredictorA p;
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(image[kWaveHeaderSize + i],
              static_cast<uint8_t>((static_cast<uint16_t>(StepPredictorA(p, 7)) >> 8) + 0x80));
  // Coding 9, D = 8: four samples per channel, right channel from byte 2.
  ASSERT_TRUE(DecodePackedWave(Packed(9, 2, 8, 8, {0x77, 0x77, 0xFF, 0xFF}), &image, &why));
  PredictorA l, r;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(image[kWaveHeaderSize + 2 * i],
              static_cast<uint8_t>((static_cast<uint16_t>(StepPredictorA(l, 7)) >> 8) + 0x80));
    EXPECT_EQ(image[kWaveHeaderSize + 2 * i + 1],
              static_cast<uint8_t>((static_cast<uint16_t>(StepPredictorA(r, 15)) >> 8) + 0x80));
  }
  // Coding 3: D samples through predictor B.
  ASSERT_TRUE(DecodePackedWave(Packed(3, 1, 8, 2, {0x70}), &image, &why));
  PredictorB b;
  uint8_t s0 = static_cast<uint8_t>((static_cast<uint16_t>(StepPredictorB(b, 0)) >> 8) + 0x80);
  uint8_t s1 = static_cast<uint8_t>((static_cast<uint16_t>(StepPredictorB(b, 7)) >> 8) + 0x80);
  EXPECT_EQ(image[kWaveHeaderSize], s0);
  EXPECT_EQ(image[kWaveHeaderSize + 1], s1);
}

TEST(PackedWave, ChecksAndCaps) {
  std::string why;
  Bytes image;
  const struct {
    const char* name;
    Bytes file;
  } refused[] = {
      {"shorter than the header", Bytes(20, 0)},
      {"no RIFF",
       [] {
         Bytes f = Packed(0, 1, 16, 8, {1, 2});
         f[4] = 'X';
         return f;
       }()},
      {"zero rate",
       [] {
         Bytes f = Packed(0, 1, 16, 8, {1, 2});
         std::memset(f.data() + 4 + 24, 0, 4);
         return f;
       }()},
      {"block align off",
       [] {
         Bytes f = Packed(0, 1, 16, 8, {1, 2});
         f[4 + 32] = 3;
         return f;
       }()},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(DecodePackedWave(c.file, &image, &why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
  // A data size far beyond the coded bytes is capped to what they produce,
  // and the header says so.
  ASSERT_TRUE(DecodePackedWave(Packed(0, 1, 16, 0xFFFFFFF0u, {0x11, 0x22, 0x33}), &image, &why));
  EXPECT_EQ(image.size(), kWaveHeaderSize + 12);
  WaveInfo info;
  ASSERT_TRUE(ParseWave(image, &info, &why)) << why;
  EXPECT_EQ(info.data_size, 12u);
  // Code C can reach four nibbles a byte; the bound allows it.
  ASSERT_TRUE(DecodePackedWave(Packed(4, 1, 16, 0xFFFFFFF0u, {0x00, 0x00}), &image, &why));
  EXPECT_EQ(image.size(), kWaveHeaderSize + 16);
}

TEST(Wave, ParseChecksChunks) {
  std::string why;
  WaveInfo info;
  Bytes good = BuildWaveImage(PcmFormat(1, 22050, 8), Bytes(100, 0x80));
  ASSERT_TRUE(ParseWave(good, &info, &why)) << why;
  EXPECT_EQ(info.data_offset, kWaveHeaderSize);
  EXPECT_EQ(info.data_size, 100u);
  // A "LIST" chunk before "data", and a data chunk that claims more than the file.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  Bytes listed(36 + sizeof(list) + 8 + 50);
  std::memcpy(listed.data(), good.data(), 36);
  std::memcpy(listed.data() + 36, list, sizeof(list));
  std::memcpy(listed.data() + 36 + sizeof(list), good.data() + 36, 8 + 50);
  ASSERT_TRUE(ParseWave(listed, &info, &why)) << why;
  EXPECT_EQ(info.data_offset, 36u + 12 + 8);
  EXPECT_EQ(info.data_size, 50u);
  Bytes bad_fmt = good;
  bad_fmt[16] = 200;  // fmt chunk size past the end
  EXPECT_FALSE(ParseWave(bad_fmt, &info, &why));
  Bytes bad_bits = good;
  bad_bits[34] = 12;
  EXPECT_FALSE(ParseWave(bad_bits, &info, &why));
  EXPECT_FALSE(ParseWave(Bytes(good.begin(), good.begin() + 30), &info, &why));
  EXPECT_EQ(WaveLengthMs(44100, 44100), 1000u);
  EXPECT_EQ(WaveLengthMs(44100, 0), 0u);
}

}  // namespace
