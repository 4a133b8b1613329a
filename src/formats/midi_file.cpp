/*
 * Turns the bytes of a Standard MIDI File into one list of channel and sysex events timed in
 * microseconds. ParseMidiFile strips any RIFF wrapping and checks the header, then has ReadTrack
 * append the events of each MTrk chunk to a shared tick list and a shared sysex buffer. Only after
 * all tracks are read is the list sorted by tick, because a tempo change in one track governs the
 * others. A last pass over the sorted list converts ticks to time and drops the meta events.
 */
#include "formats/midi_file.h"

#include <algorithm>
#include <cstring>

#include "formats/le_reader.h"

namespace {

uint32_t Be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// An event before the tempo map is applied.
struct TickEvent {
  uint64_t tick;
  uint32_t order;   // file order, so that equal ticks keep it
  uint32_t tempo;   // for tempo changes (status 0x51), else 0
  MidiEvent event;  // status 0 for meta events that only mark time
};

struct TrackReader {
  std::span<const uint8_t> d;
  size_t pos = 0;
  bool Byte(uint8_t* b) {
    if (pos >= d.size()) return false;
    *b = d[pos++];
    return true;
  }
  // Seven bits a byte, high group first, until a byte with its top bit clear: 0x81 0x48 gives (1
  // << 7) | 0x48 = 200. A fourth byte that still has the top bit set fails, so values stay within
  // 28 bits.
  bool Vlq(uint32_t* v) {
    *v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(&b)) return false;
      *v = (*v << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
};

int DataBytes(uint8_t status) {
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads one track's events; false when the event limit is reached.
bool ReadTrack(std::span<const uint8_t> body, std::vector<TickEvent>* events, std::vector<uint8_t>* sysex,
               uint32_t* order) {
  TrackReader r{body};
  uint64_t tick = 0;
  uint8_t running = 0;
  for (;;) {
    uint32_t delta;
    uint8_t b;
    if (!r.Vlq(&delta) || !r.Byte(&b)) return true;
    tick += delta;
    // Meta events count towards the limit too, since they are stored until the tempo map is
    // applied.
    if (events->size() >= kMidiMaxEvents) return false;
    TickEvent te{tick, (*order)++, 0, {}};
    if (b == 0xFF) {
      uint8_t type;
      uint32_t len;
      if (!r.Byte(&type) || !r.Vlq(&len) || len > r.d.size() - r.pos) return true;
      if (type == 0x51 && len >= 3) te.tempo = (r.d[r.pos] << 16) | (r.d[r.pos + 1] << 8) | r.d[r.pos + 2];
      r.pos += len;
      events->push_back(te);
      if (type == 0x2F) return true;
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      uint32_t len;
      if (!r.Vlq(&len) || len > r.d.size() - r.pos) return true;
      // Sysex cancels running status, so a data byte right after it ends the track; meta events
      // leave it in force.
      running = 0;
      te.event.status = 0xF0;
      // An offset, not a pointer: the buffer is shared by the tracks and may move as it grows.
      te.event.sysex_offset = static_cast<uint32_t>(sysex->size());
      // The body goes to the synthesiser without the F0 and the closing F7.
      uint32_t n = len;
      if (n > 0 && r.d[r.pos + n - 1] == 0xF7) --n;
      te.event.sysex_length = n;
      sysex->insert(sysex->end(), r.d.begin() + static_cast<long>(r.pos), r.d.begin() + static_cast<long>(r.pos + n));
      r.pos += len;
      events->push_back(te);
      continue;
    }
    uint8_t status = running;
    uint8_t first;
    if (b & 0x80) {
      if (b >= 0xF0) return true;  // a system message has no place in a file
      status = running = b;
      if (!r.Byte(&first)) return true;
    } else {
      // 0 can stand for "none yet" because a stored status has its top bit set.
      if (!status) return true;  // data without a status
      first = b;
    }
    te.event.status = status;
    te.event.data1 = first & 0x7F;
    if (DataBytes(status) == 2) {
      uint8_t second;
      if (!r.Byte(&second)) return true;
      te.event.data2 = second & 0x7F;
    }
    events->push_back(te);
  }
}

}  // namespace

bool ParseMidiFile(std::span<const uint8_t> file, MidiSequence* out, std::string* why) {
  // RIFF "RMID" wraps the file in its "data" chunk.
  if (file.size() >= 20 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "RMID", 4) == 0) {
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
      uint32_t size = Le32(file, pos + 4);
      size_t avail = file.size() - pos - 8;
      if (std::memcmp(file.data() + pos, "data", 4) == 0) {
        // From here on `file` is the inner file; if no data chunk turns up it still starts with
        // RIFF and the MThd test refuses it.
        file = file.subspan(pos + 8, std::min<size_t>(size, avail));
        break;
      }
      if (size > avail) break;
      // RIFF chunks are padded to an even length, and the size leaves the pad byte out.
      pos += 8 + size + (size & 1);
    }
  }
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) return Fail(why, "not a MIDI file");
  uint32_t hlen = Be32(file.data() + 4);
  if (hlen < 6 || hlen > file.size() - 8) return Fail(why, "damaged MIDI header");
  uint16_t division = Be16(file.data() + 12);
  // Both refused forms would make `at` divide by zero.
  if (division == 0 || (division & 0x8000 && (division & 0xFF) == 0)) return Fail(why, "no time division");

  std::vector<TickEvent> ticks;
  MidiSequence seq;
  uint32_t order = 0;
  int tracks = 0;
  size_t pos = 8 + hlen;
  while (pos + 8 <= file.size()) {
    uint32_t size = Be32(file.data() + pos + 4);
    size_t body = pos + 8;
    size_t avail = file.size() - body;
    size_t n = std::min<size_t>(size, avail);
    if (std::memcmp(file.data() + pos, "MTrk", 4) == 0) {
      ++tracks;
      if (!ReadTrack(file.subspan(body, n), &ticks, &seq.sysex, &order)) return Fail(why, "too many MIDI events");
    }
    if (size > avail) break;
    pos = body + size;
  }
  if (tracks == 0) return Fail(why, "no MIDI track");

  // Stable, so events on the same tick stay in the order they were read. The ascending order also
  // keeps tick - base_tick below from wrapping.
  std::stable_sort(ticks.begin(), ticks.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
  // Times from the last tempo change, so that rounding never accumulates.
  uint64_t base_us = 0, base_tick = 0, tempo = 500000;
  auto at = [&](uint64_t tick) -> uint64_t {
    // Frame-based division: the high byte is the negated frame rate, the low byte the ticks per
    // frame, and tempo plays no part. Rates are in hundredths so that 29 can mean 29.97; 0xE728 is
    // 25 frames of 40 ticks, 2500 * 40 = 100000, so a tick lasts 1000 us.
    if (division & 0x8000) {
      int fps = -static_cast<int8_t>(division >> 8);
      uint64_t per_second = static_cast<uint64_t>(fps == 29 ? 2997 : fps * 100) * (division & 0xFF);
      return static_cast<uint64_t>(static_cast<unsigned __int128>(tick) * 100000000 / per_second);
    }
    // With division 480 and the starting tempo, tick 960 falls at 960 * 500000 / 480 = 1000000 us.
    return base_us + static_cast<uint64_t>(static_cast<unsigned __int128>(tick - base_tick) * tempo / division);
  };
  seq.events.reserve(ticks.size());
  for (const TickEvent& t : ticks) {
    uint64_t us = at(t.tick);
    // The change's own time was worked out with the old tempo; the new one counts from this tick
    // on.
    if (t.tempo) {
      base_us = us;
      base_tick = t.tick;
      tempo = t.tempo;
    }
    // Taken before meta events are dropped, so an end-of-track mark after the last note still
    // extends the play.
    seq.end_us = std::max(seq.end_us, us);
    if (t.event.status == 0) continue;
    MidiEvent ev = t.event;
    ev.time_us = us;
    seq.events.push_back(ev);
  }
  *out = std::move(seq);
  return true;
}
