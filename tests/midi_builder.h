// Builds Standard MIDI Files in tests: notes, tempo changes, end of track.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Collects events at absolute ticks, in any order; Track sorts them and turns the ticks into
// deltas. The adding methods return the builder, so calls can be chained.
struct MidiBuilder {
  struct At {
    uint32_t tick;
    std::vector<uint8_t> bytes;
  };
  std::vector<At> events;
  MidiBuilder& Raw(uint32_t tick, std::vector<uint8_t> b) {
    events.push_back({tick, std::move(b)});
    return *this;
  }
  MidiBuilder& Tempo(uint32_t tick, uint32_t us) {
    // The tempo is three bytes, high one first: 500000 microseconds per quarter note become 07 A1
    // 20.
    return Raw(tick, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
  }
  MidiBuilder& Note(uint32_t tick, int ch, int key, int vel, uint32_t len) {
    // The channel is ORed into the status byte, so it must be 0-15.
    Raw(tick, {uint8_t(0x90 | ch), uint8_t(key), uint8_t(vel)});
    return Raw(tick + len, {uint8_t(0x80 | ch), uint8_t(key), 0});
  }
  MidiBuilder& Program(uint32_t tick, int ch, int program) { return Raw(tick, {uint8_t(0xC0 | ch), uint8_t(program)}); }
  // End of track at `tick` (or after the last event when earlier).
  MidiBuilder& End(uint32_t tick) { return Raw(tick, {0xFF, 0x2F, 0x00}); }
  std::vector<uint8_t> Track() const {
    std::vector<At> sorted = events;
    // The sort is stable, so events at one tick keep the order they were added in, such as a
    // note's end before the next start of the same key.
    std::stable_sort(sorted.begin(), sorted.end(), [](const At& a, const At& b) {
      bool ea = a.bytes.size() == 3 && a.bytes[0] == 0xFF && a.bytes[1] == 0x2F;
      bool eb = b.bytes.size() == 3 && b.bytes[0] == 0xFF && b.bytes[1] == 0x2F;
      if (ea != eb) return eb;  // the end of track comes last
      return a.tick < b.tick;
    });
    std::vector<uint8_t> out;
    uint32_t now = 0;
    for (const At& e : sorted) {
      // An end of track set earlier than the last event is raised to that event's tick; the
      // unsigned subtraction would wrap otherwise.
      uint32_t t = std::max(e.tick, now);
      uint32_t d = t - now;
      now = t;
      uint8_t vlq[5];
      int n = 0;
      // The delta is split into groups of 7 bits, lowest first, and written out in reverse with
      // the top bit on all but the last: 480 becomes 83 60. Five bytes hold any 32-bit value.
      vlq[n++] = d & 0x7F;
      while (d >>= 7) vlq[n++] = 0x80 | (d & 0x7F);
      while (n) out.push_back(vlq[--n]);
      out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    }
    return out;
  }
};

// Several tracks make format 1, otherwise format 0. Only the low byte of the track count is
// written, so at most 255 tracks fit.
inline std::vector<uint8_t> MidiFileOfRaw(uint16_t division, const std::vector<std::vector<uint8_t>>& tracks) {
  std::vector<uint8_t> f = {'M',
                            'T',
                            'h',
                            'd',
                            0,
                            0,
                            0,
                            6,
                            0,
                            uint8_t(tracks.size() > 1 ? 1 : 0),
                            0,
                            uint8_t(tracks.size()),
                            uint8_t(division >> 8),
                            uint8_t(division)};
  for (const auto& t : tracks) {
    uint32_t n = static_cast<uint32_t>(t.size());
    // The chunk length counts the track's bytes without this 8-byte header, high byte first.
    f.insert(f.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

// No end of track is added here, so each builder needs its own End call.
inline std::vector<uint8_t> MidiFileOf(uint16_t division, const std::vector<MidiBuilder>& tracks) {
  std::vector<std::vector<uint8_t>> raw;
  for (const auto& t : tracks) raw.push_back(t.Track());
  return MidiFileOfRaw(division, raw);
}
