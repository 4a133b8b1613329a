#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/lzss.h"
#include "lzss_pack.h"
#include "platform/text_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The decoder exactly as the format defines it: byte by byte through the
// masked ring. Stops where the stream ends.
Bytes ReferenceDecode(const Bytes& stream, size_t out_len) {
  uint8_t ring[kLzssRingSize];
  FillLzssRing(ring);
  unsigned r = kLzssRingStart;
  Bytes out;
  size_t i = 0;
  while (out.size() < out_len && i < stream.size()) {
    unsigned flags = stream[i++];
    for (int bit = 0; bit < 8 && out.size() < out_len; ++bit, flags >>= 1) {
      if (flags & 1) {
        if (i >= stream.size()) return out;
        uint8_t v = stream[i++];
        out.push_back(v);
        ring[r] = v;
        r = (r + 1) & 0xFFF;
      } else {
        if (i + 2 > stream.size()) return out;
        unsigned p = stream[i] | ((stream[i + 1] & 0xF0) << 4);
        size_t n = (stream[i + 1] & 0x0F) + 3;
        i += 2;
        for (size_t k = 0; k < n && out.size() < out_len; ++k) {
          uint8_t v = ring[p];
          p = (p + 1) & 0xFFF;
          ring[r] = v;
          r = (r + 1) & 0xFFF;
          out.push_back(v);
        }
      }
    }
  }
  return out;
}

Bytes Member(const Bytes& stream, uint32_t unpacked) {
  Bytes m(8 + stream.size());
  uint32_t packed = static_cast<uint32_t>(stream.size());
  std::memcpy(m.data(), &packed, 4);
  std::memcpy(m.data() + 4, &unpacked, 4);
  for (size_t k = 0; k < stream.size(); ++k) m[8 + k] = stream[k];
  return m;
}

// Decodes into a buffer with guard bytes on both sides.
LzssStatus Decode(const Bytes& member, size_t out_len, Bytes* out) {
  Bytes buf(out_len + 64, 0xAB);
  LzssStatus st = LzssDecode(member.data(), member.size(), buf.data() + 32, out_len);
  for (size_t k = 0; k < 32; ++k) {
    EXPECT_EQ(buf[k], 0xAB) << "written before the output";
    EXPECT_EQ(buf[32 + out_len + k], 0xAB) << "written past the output";
  }
  out->assign(buf.begin() + 32, buf.begin() + 32 + static_cast<long>(out_len));
  return st;
}

Bytes Unpack(const Bytes& member) {
  LzssHeader h;
  EXPECT_TRUE(ReadLzssHeader(member.data(), member.size(), &h));
  Bytes out;
  EXPECT_EQ(Decode(member, h.unpacked_length, &out), LzssStatus::kOk);
  return out;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Script-like data: opcodes, small operands and CP932 message text.
Bytes ScriptLike(size_t n, uint32_t seed) {
  static const char* const kPhrases[] = {"今日はいい天気ですね。", "「どこへ行くの？」", "表示",        "\\n",
                                         "彼女は静かに笑った。",   "bg01.bmp",           "se_door.wav", "もう一度。"};
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    uint16_t op = static_cast<uint16_t>(rng() % 24 * 0x10);
    b.push_back(static_cast<uint8_t>(op));
    b.push_back(static_cast<uint8_t>(op >> 8));
    for (unsigned k = rng() % 4; k > 0; --k) {
      uint32_t v = rng() % 300;
      for (int s = 0; s < 4; ++s) b.push_back(static_cast<uint8_t>(v >> (8 * s)));
    }
    if (rng() % 2) {
      std::string p = Utf8ToCp932(kPhrases[rng() % 8]);
      b.insert(b.end(), p.c_str(), p.c_str() + p.size() + 1);
    }
  }
  b.resize(n);
  return b;
}

// Size that a classic greedy LZSS with a space-filled ring reaches: the
// longest match (3 to 18 bytes, 1 to 4096 back) at every step.
size_t GreedySpaceRingSize(const Bytes& data) {
  Bytes hist(kLzssRingSize + data.size(), ' ');
  for (size_t k = 0; k < data.size(); ++k) hist[kLzssRingSize + k] = data[k];
  size_t items = 0, bytes = 0;
  for (size_t x = kLzssRingSize; x < hist.size();) {
    size_t best = 0;
    size_t max_len = std::min<size_t>(18, hist.size() - x);
    for (size_t d = 1; d <= kLzssRingSize; ++d) {
      size_t k = 0;
      while (k < max_len && hist[x - d + k] == hist[x + k]) ++k;
      best = std::max(best, k);
      if (best == max_len) break;
    }
    ++items;
    if (best >= 3) {
      bytes += 2;
      x += best;
    } else {
      bytes += 1;
      x += 1;
    }
  }
  return 8 + (items + 7) / 8 + bytes;
}

}  // namespace

TEST(Lzss, RingPreFill) {
  uint8_t ring[kLzssRingSize];
  FillLzssRing(ring);
  EXPECT_EQ(ring[0], 0);
  EXPECT_EQ(ring[12], 0);
  EXPECT_EQ(ring[13], 1);
  EXPECT_EQ(ring[0xCFF], 255);
  EXPECT_EQ(ring[0xD00 + 7], 7);
  EXPECT_EQ(ring[0xE00], 255);
  EXPECT_EQ(ring[0xEFF], 0);
  EXPECT_EQ(ring[0xF7F], 0);
  EXPECT_EQ(ring[0xF80], 0x20);
  EXPECT_EQ(ring[0xFED], 0x20);
  EXPECT_EQ(ring[0xFEE], 0);
  EXPECT_EQ(ring[0xFFF], 0);
}

// Hand-built streams whose first references read the pre-filled ring, each
// decoded alone (checked path) and followed by enough literals to run the
// unchecked path over it too.
TEST(Lzss, MatchesIntoThePreFill) {
  struct Case {
    const char* what;
    Bytes stream;  // one group
    int items;
    Bytes expect;
  };
  Bytes ascending(18), spaces(18, 0x20), zeros_ones(13, 0), repeat(19, 'A');
  for (int k = 0; k < 18; ++k) ascending[k] = static_cast<uint8_t>(k);
  zeros_ones.insert(zeros_ones.end(), 5, 1);
  Case cases[] = {
      {"0x000", {0x00, 0x00, 0x0F}, 1, zeros_ones},
      {"0xD00", {0x00, 0x00, 0xDF}, 1, ascending},
      {"0xF80", {0x00, 0x80, 0xFF}, 1, spaces},
      {"p = r - 1", {0x01, 'A', 0xEE, 0xFF}, 2, repeat},
      {"0xFEE before output: 4096 back", {0x00, 0xEE, 0xF2}, 1, Bytes(5, 0)},
      {"0xE00 descending", {0x00, 0x00, 0xE0}, 1, {255, 254, 253}},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_EQ(Decode(Member(c.stream, static_cast<uint32_t>(c.expect.size())), c.expect.size(), &out), LzssStatus::kOk)
        << c.what;
    EXPECT_EQ(out, c.expect) << c.what;

    Bytes stream = c.stream;
    Bytes expect = c.expect;
    stream[0] |= static_cast<uint8_t>(0xFF << c.items);
    for (int k = c.items; k < 8; ++k) {
      stream.push_back(static_cast<uint8_t>(0x30 + k));
      expect.push_back(static_cast<uint8_t>(0x30 + k));
    }
    for (int g = 0; g < 40; ++g) {
      stream.push_back(0xFF);
      for (int k = 0; k < 8; ++k) {
        stream.push_back(static_cast<uint8_t>(g + k));
        expect.push_back(static_cast<uint8_t>(g + k));
      }
    }
    EXPECT_EQ(Decode(Member(stream, static_cast<uint32_t>(expect.size())), expect.size(), &out), LzssStatus::kOk);
    EXPECT_EQ(out, expect) << c.what << " (long)";
  }
}

// Arbitrary streams against the byte-by-byte definition: every distance,
// overlap, wrap of the ring and read of the pre-fill, in both paths.
TEST(Lzss, DecodeMatchesTheDefinitionOnArbitraryStreams) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Bytes stream = RandomBytes(rng() % 3000, static_cast<uint32_t>(rng()));
    // Mostly matches: clear flag bits at random to vary the mix.
    if (round % 2)
      for (size_t k = 0; k < stream.size(); k += 17) stream[k] &= static_cast<uint8_t>(rng());
    size_t full = ReferenceDecode(stream, SIZE_MAX / 2).size();
    size_t out_len = round % 3 == 0 ? full : rng() % (full + 1);
    Bytes expect = ReferenceDecode(stream, out_len);
    ASSERT_EQ(expect.size(), out_len);
    Bytes out;
    EXPECT_EQ(Decode(Member(stream, static_cast<uint32_t>(out_len)), out_len, &out), LzssStatus::kOk);
    ASSERT_EQ(out, expect) << "round " << round;

    // The stream ends first: the fast path runs up to the end of the input.
    size_t longer = full + 200 + rng() % 500;
    expect = ReferenceDecode(stream, longer);
    expect.resize(longer, 0);
    EXPECT_EQ(Decode(Member(stream, static_cast<uint32_t>(longer)), longer, &out), LzssStatus::kTruncated);
    ASSERT_EQ(out, expect) << "round " << round << " (truncated)";
  }
}

TEST(Lzss, EmptyAndCutFinalMatch) {
  Bytes out;
  EXPECT_EQ(Decode(Member({}, 0), 0, &out), LzssStatus::kOk);
  EXPECT_EQ(Decode(Member({0x00, 0x00, 0x0F}, 0), 0, &out), LzssStatus::kOk);

  // An 18-byte match into an output of 5: cut to fit, guards untouched.
  EXPECT_EQ(Decode(Member({0x00, 0x00, 0xDF}, 5), 5, &out), LzssStatus::kOk);
  EXPECT_EQ(out, (Bytes{0, 1, 2, 3, 4}));

  // The same cut at the end of a long output (after the unchecked path).
  Bytes data = ScriptLike(5000, 3);
  Bytes member = LzssPack(data.data(), data.size());
  for (size_t cut : {size_t{4999}, size_t{4990}, size_t{4000}}) {
    EXPECT_EQ(Decode(member, cut, &out), LzssStatus::kOk);
    EXPECT_EQ(out, Bytes(data.begin(), data.begin() + static_cast<long>(cut)));
  }
}

TEST(Lzss, TruncatedStreamIsReportedAndZeroFilled) {
  Bytes data = ScriptLike(20000, 5);
  Bytes member = LzssPack(data.data(), data.size());
  Bytes out;

  // Shorter than the header: nothing to decode.
  for (size_t n : {size_t{0}, size_t{7}}) {
    Bytes head(member.begin(), member.begin() + static_cast<long>(n));
    EXPECT_EQ(Decode(head, 100, &out), LzssStatus::kTruncated);
    EXPECT_EQ(out, Bytes(100, 0));
  }

  // Cut inside the stream (the header still claims the full length): the
  // exact-size copy lets the sanitizer see any read past the end.
  for (size_t keep : {size_t{8}, size_t{9}, size_t{100}, member.size() / 2, member.size() - 1}) {
    Bytes cut(member.begin(), member.begin() + static_cast<long>(keep));
    EXPECT_EQ(Decode(cut, data.size(), &out), LzssStatus::kTruncated) << keep;
    Bytes expect = ReferenceDecode(Bytes(cut.begin() + 8, cut.end()), data.size());
    expect.resize(data.size(), 0);
    EXPECT_EQ(out, expect) << keep;
  }

  // A packed length shorter than the bytes present: the bytes after it are
  // never read (they are garbage that would change the output).
  Bytes short_len = member;
  uint32_t packed = static_cast<uint32_t>((member.size() - 8) / 3);
  std::memcpy(short_len.data(), &packed, 4);
  for (size_t k = 8 + packed; k < short_len.size(); ++k) short_len[k] = static_cast<uint8_t>(k * 7);
  Bytes cut(short_len.begin(), short_len.begin() + 8 + packed);
  Bytes out_cut;
  EXPECT_EQ(Decode(short_len, data.size(), &out), LzssStatus::kTruncated);
  EXPECT_EQ(Decode(cut, data.size(), &out_cut), LzssStatus::kTruncated);
  EXPECT_EQ(out, out_cut);
  EXPECT_EQ(out.back(), 0);
}

TEST(Lzss, PackRoundTrip) {
  std::vector<Bytes> inputs = {
      {}, {0x41}, Bytes(10000, 0), Bytes(5000, 0x20), RandomBytes(100000, 1), ScriptLike(200000, 2)};
  Bytes ramp(70000);
  for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<uint8_t>(k % 251 ^ (k / 4096));
  inputs.push_back(ramp);
  for (size_t n = 1; n < 400; n += 37) inputs.push_back(ScriptLike(n, static_cast<uint32_t>(n)));
  for (const Bytes& in : inputs) {
    Bytes member = LzssPack(in.data(), in.size());
    ASSERT_GE(member.size(), 8u);
    LzssHeader h;
    ASSERT_TRUE(ReadLzssHeader(member.data(), member.size(), &h));
    EXPECT_EQ(h.packed_length, member.size() - 8);
    EXPECT_EQ(h.unpacked_length, in.size());
    EXPECT_TRUE(IsLzssMember(member.data(), member.size()));
    EXPECT_LE(member.size(), 8 + in.size() + (in.size() + 7) / 8);
    EXPECT_EQ(Unpack(member), in) << "size " << in.size();
  }
}

// The pre-fill's patterns are matched from the first byte on.
TEST(Lzss, PackUsesThePreFill) {
  Bytes zeros_ones(13, 0);
  zeros_ones.insert(zeros_ones.end(), 13, 1);
  Bytes ascending(256), spaces(100, 0x20), descending(200);
  for (int k = 0; k < 256; ++k) ascending[k] = static_cast<uint8_t>(k);
  for (int k = 0; k < 200; ++k) descending[k] = static_cast<uint8_t>(255 - k);
  for (const Bytes& in : {zeros_ones, ascending, spaces, descending}) {
    Bytes member = LzssPack(in.data(), in.size());
    size_t matches = (in.size() + 17) / 18;
    EXPECT_LE(member.size(), 8 + 2 * matches + (matches + 7) / 8) << in.size();
    EXPECT_EQ(Unpack(member), in);
  }
}

TEST(Lzss, CompressesAtLeastAsWellAsGreedySpaceRing) {
  for (uint32_t seed : {11u, 12u}) {
    Bytes text = ScriptLike(12000, seed);
    Bytes member = LzssPack(text.data(), text.size());
    size_t greedy = GreedySpaceRingSize(text);
    EXPECT_LE(member.size(), greedy) << "seed " << seed;
    EXPECT_EQ(Unpack(member), text);
  }
}

TEST(Lzss, MemberTestAndOutputBound) {
  Bytes m = Member({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 8);
  EXPECT_TRUE(IsLzssMember(m.data(), m.size()));
  m.push_back(0);
  EXPECT_FALSE(IsLzssMember(m.data(), m.size()));
  EXPECT_FALSE(IsLzssMember(m.data(), 7));

  // Streams of matches, and a literal where one byte is left over, reach
  // the bound exactly.
  const Bytes tails[] = {
      {},
      {0x00},                    // a flag byte alone
      {0x02, 0x80, 0xFF, 0x41},  // a match, then a literal
      {0x01, 0x41},              // a literal alone
  };
  for (size_t groups : {size_t{0}, size_t{1}, size_t{5}}) {
    for (const Bytes& tail : tails) {
      Bytes stream;
      for (size_t g = 0; g < groups; ++g) {
        stream.push_back(0x00);
        for (int k = 0; k < 8; ++k) stream.insert(stream.end(), {0x80, 0xFF});
      }
      stream.insert(stream.end(), tail.begin(), tail.end());
      Bytes ref = ReferenceDecode(stream, SIZE_MAX / 2);
      EXPECT_EQ(ref.size(), LzssMaxUnpackedLength(stream.size())) << groups << " groups, " << stream.size() << " bytes";
    }
  }
}
