// Track files, CUE sheets and the track table built from their lengths.
#include <gtest/gtest.h>

#include "formats/cd_tracks.h"

namespace {

// Zero means "not a track file". Numbers 2 to 99 are accepted with or without a leading zero, in
// either case and with at most one underscore; 1 and 100 are refused.
TEST(CdTracks, TrackFileNames) {
  const struct {
    const char* name;
    int number;
  } cases[] = {{"track02.ogg", 2},     {"track2.ogg", 2},   {"TRACK_02.FLAC", 2}, {"track_2.mp3", 2},
               {"Track15.opus", 15},   {"track99.wav", 99}, {"track01.ogg", 0},   {"track100.ogg", 0},
               {"track02.ogg.bak", 0}, {"track.ogg", 0},    {"track02.aac", 0},   {"xtrack02.ogg", 0},
               {"track__2.ogg", 0}};
  for (auto c : cases) EXPECT_EQ(TrackFileNumber(c.name), c.number) << c.name;
}

TEST(CdTracks, TableFromLengths) {
  // Track 1 (data, 4 s), then 1:00:00 and 0:30:10: starts after the lead-in.
  auto toc = BuildCdToc({300, 4500, 2260});
  ASSERT_EQ(toc.size(), 3u);
  EXPECT_EQ(toc[0].start_msf, FramesToMsf(150));
  EXPECT_EQ(toc[0].start_msf, 0x000200u);   // 00:02:00
  EXPECT_EQ(toc[1].start_msf, 0x000600u);   // 00:06:00
  EXPECT_EQ(toc[1].length_msf, 0x000001u);  // 01:00:00
  EXPECT_EQ(toc[2].start_msf, 0x000601u);   // 01:06:00
  // Minutes sit in the lowest byte, then seconds, then frames: 2260 = 30 * 75 + 10 gives 0x0A1E00.
  EXPECT_EQ(toc[2].length_msf, 0x0A1E00u);  // 00:30:10
  EXPECT_EQ(MsfToFrames(toc[2].length_msf), 2260u);
}

TEST(CdTracks, CueSheet) {
  const char* cue =
      "REM a comment\r\n"
      "FILE \"Game Disc.bin\" BINARY\r\n"
      "  TRACK 01 MODE1/2352\r\n"
      "    INDEX 01 00:00:00\r\n"
      "  TRACK 02 AUDIO\r\n"
      "    INDEX 00 01:00:00\r\n"
      "    INDEX 01 01:02:00\r\n"
      "FILE \"track3.wav\" WAVE\n"
      "  TRACK 03 AUDIO\n"
      "    INDEX 01 00:00:00\n";
  CueSheet s;
  std::string why;
  ASSERT_TRUE(ParseCueSheet(cue, &s, &why)) << why;
  ASSERT_EQ(s.files.size(), 2u);
  EXPECT_EQ(s.files[0], "Game Disc.bin");
  EXPECT_TRUE(s.binary[0]);
  EXPECT_FALSE(s.binary[1]);
  ASSERT_EQ(s.tracks.size(), 3u);
  EXPECT_FALSE(s.tracks[0].audio);
  EXPECT_TRUE(s.tracks[1].audio);
  // The start is taken from INDEX 01 at 1:02:00, not from INDEX 00.
  EXPECT_EQ(s.tracks[1].index1, 62u * 75);
  EXPECT_EQ(s.tracks[2].file, 1);
  // A track runs to the next start in its file, or to the file's end: 62 s, then 90 - 62 = 28 s,
  // then the whole 10 s of the second file.
  auto lengths = CueTrackLengths(s, {90 * 75, 10 * 75});
  EXPECT_EQ(lengths, (std::vector<uint32_t>{62 * 75, 28 * 75, 10 * 75}));

  // Refused in turn: a track before any file, a first track other than 1, a repeated number, no
  // tracks, and number 100.
  const char* bad[] = {"TRACK 01 AUDIO\n", "FILE a.bin BINARY\nTRACK 02 AUDIO\n",
                       "FILE a.bin BINARY\nTRACK 01 AUDIO\nTRACK 01 AUDIO\n", "FILE a.bin BINARY\n",
                       "FILE a.bin BINARY\nTRACK 100 AUDIO\n"};
  for (const char* b : bad) EXPECT_FALSE(ParseCueSheet(b, &s, &why)) << b;
}

}  // namespace
