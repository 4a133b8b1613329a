// Standard MIDI Files: merged tracks, the tempo map and the end time.
#include <gtest/gtest.h>

#include "formats/midi_file.h"
#include "midi_builder.h"

namespace {

TEST(MidiFile, TempoMapAndEnd) {
  // Two tracks at 480 ticks a quarter: the first sets 120 bpm, then 60 bpm
  // at tick 960; the second plays a note at tick 480 and one at 1200.
  MidiBuilder t0, t1;
  t0.Tempo(0, 500000).Tempo(960, 1000000).End(960);
  t1.Note(480, 0, 60, 100, 240).Note(1200, 0, 62, 100, 480).End(0);
  auto file = MidiFileOf(480, {t0, t1});
  MidiSequence seq;
  std::string why;
  ASSERT_TRUE(ParseMidiFile(file, &seq, &why)) << why;
  ASSERT_EQ(seq.events.size(), 4u);
  EXPECT_EQ(seq.events[0].time_us, 500000u);  // tick 480 at 120 bpm
  EXPECT_EQ(seq.events[0].status, 0x90);
  EXPECT_EQ(seq.events[1].time_us, 750000u);   // its note-off at 720
  EXPECT_EQ(seq.events[2].time_us, 1500000u);  // tick 1200: 1 s + 240 ticks at 60 bpm
  EXPECT_EQ(seq.events[3].time_us, 2500000u);
  EXPECT_EQ(seq.end_us, 2500000u);
}

TEST(MidiFile, RunningStatusSysexAndDamage) {
  // Running status: 90 3C 64, 3E 64 (no status byte), then a sysex.
  std::vector<uint8_t> track = {0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64, 0x00, 0xF0,
                                0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xFF, 0x2F, 0x00};
  auto file = MidiFileOfRaw(96, {track});
  MidiSequence seq;
  std::string why;
  ASSERT_TRUE(ParseMidiFile(file, &seq, &why)) << why;
  ASSERT_EQ(seq.events.size(), 3u);
  EXPECT_EQ(seq.events[1].status, 0x90);
  EXPECT_EQ(seq.events[1].data1, 0x3E);
  EXPECT_EQ(seq.events[2].status, 0xF0);
  EXPECT_EQ(seq.events[2].sysex_length, 2u);
  // Cut inside the track: the events before the cut stay.
  auto cut = file;
  cut.resize(cut.size() - 8);
  ASSERT_TRUE(ParseMidiFile(cut, &seq, &why));
  EXPECT_EQ(seq.events.size(), 2u);
  EXPECT_FALSE(ParseMidiFile(std::vector<uint8_t>(10, 0), &seq, &why));
  auto no_division = file;
  no_division[12] = no_division[13] = 0;
  EXPECT_FALSE(ParseMidiFile(no_division, &seq, &why));
}

}  // namespace
