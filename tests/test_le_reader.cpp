// Little-endian loads stay inside their bytes; the cursor stops at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/le_reader.h"

TEST(LeReader, LoadsReadInsideTheirBytesOnly) {
  const std::vector<uint8_t> b = {0x78, 0x56, 0x34, 0x12, 0xff};
  struct Case {
    uint64_t at;
    uint16_t v16;
    uint32_t v32;
  } cases[] = {
      {0, 0x5678, 0x12345678},
      {1, 0x3456, 0xff123456},
      {2, 0x1234, 0},  // 32 bits would end past the last byte
      {3, 0xff12, 0},
      {4, 0, 0},
      {5, 0, 0},
      {UINT64_MAX - 1, 0, 0},  // at + n wraps around
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Le16(b, c.at), c.v16) << c.at;
    EXPECT_EQ(Le32(b, c.at), c.v32) << c.at;
  }
  EXPECT_EQ(LeI32(b, 1), static_cast<int32_t>(0xff123456));
  EXPECT_TRUE(LeFits(b, 5, 0));
  EXPECT_FALSE(LeFits(b, 6, 0));
  EXPECT_FALSE(LeFits(b, 1, UINT64_MAX));
  EXPECT_EQ(Le32(ByteSpan{}, 0), 0u);
  // A checked position as a fixed-size span reads the same value.
  EXPECT_EQ(Le32(LeBytes<4>(b, 1)), 0xff123456u);
  EXPECT_EQ(Le16(LeBytes<2>(b, 3)), 0xff12);
}

TEST(LeReader, CursorReadsInOrderAndStopsAtTheEnd) {
  const std::vector<uint8_t> b = {1, 0x34, 0x12, 0xfe, 0xff, 0xff, 0xff, 9};
  LeCursor c(b);
  EXPECT_EQ(c.U8(), 1);
  EXPECT_EQ(c.U16(), 0x1234);
  EXPECT_EQ(c.I32(), -2);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.Remaining(), 1u);
  EXPECT_EQ(c.U16(), 0);  // one byte left: nothing is read
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.Remaining(), 0u);
  EXPECT_EQ(c.U8(), 0);  // and nothing after that

  LeCursor d(b, 6);
  EXPECT_TRUE(d.Skip(1));
  EXPECT_EQ(d.Take(1).size(), 1u);
  EXPECT_FALSE(d.Skip(1));
  LeCursor past(b, 9);
  EXPECT_FALSE(past.ok);
  EXPECT_EQ(past.U8(), 0);
}
