// Standard MIDI Files (and their RIFF "RMID" wrapping): every track merged
// into one time-ordered list of events, times in microseconds from the start
// through the file's tempo map, and the time of the last event, where a play
// of the file ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A file with more events than this is refused as damaged.
constexpr size_t kMidiMaxEvents = 4u << 20;

struct MidiEvent {
  uint64_t time_us = 0;
  uint8_t status = 0;  // 0x80..0xEF channel messages, 0xF0 system exclusive
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t sysex_offset = 0;  // into MidiSequence::sysex, for 0xF0
  uint32_t sysex_length = 0;
};

struct MidiSequence {
  std::vector<MidiEvent> events;  // channel and sysex events only
  std::vector<uint8_t> sysex;     // bodies of the sysex events, without the F0
  uint64_t end_us = 0;            // time of the last event of any kind
};

// False, with the reason, when the file has no MThd header, no track or a
// zero time division. A track cut short keeps the events read before the cut.
bool ParseMidiFile(std::span<const uint8_t> file, MidiSequence* out, std::string* why);
