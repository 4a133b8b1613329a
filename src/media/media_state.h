// State of the media subsystem: the sound slots, MIDI, CD audio, the four
// volume channels, and the mixer they play through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/cd_tracks.h"
#include "media/audio_source.h"
#include "media/midi_synth.h"
#include "media/mixer.h"
#include "media/video_state.h"
#include "platform/files/cp932_names.h"

struct Engine;

constexpr int kWaveSlotCount = 256;

// sndPlaySound's flags as scripts pass them.
constexpr int32_t kSndAsync = 0x01;
constexpr int32_t kSndLoop = 0x08;
constexpr int32_t kSndNoStop = 0x10;

struct WaveState {
  // Each a 44-byte canonical header and samples, or null.
  std::shared_ptr<const std::vector<uint8_t>> slots[kWaveSlotCount];
  // Each slot's samples at the mix rate, made at its first play.
  std::shared_ptr<const std::vector<float>> converted[kWaveSlotCount];
  int playing_slot = -1;  // the slot whose sound plays, or -1
  uint32_t play_id = 0;
};

// A play of the CD or MIDI channel: its source plays the repeats without a
// gap and reports each pass, which the count mirrors.
struct PlayState {
  int32_t playing = 0;   // CdPlaying, MidiPlaying
  int32_t repeat = 1;    // 0 endless, 1 once, n times
  uint32_t play_id = 0;  // the mixer's id of the play, 0 when none
};

struct MidiState : PlayState {
  std::string path;  // MidiPath, the Linux path played
};

// One track as the files give it.
struct CdTrackFile {
  std::string path;  // empty: no file (the data track, a missing number)
  bool raw = false;
  uint64_t start = 0;   // mix frames into the file
  uint32_t frames = 0;  // CD frames (1/75 s)
};

struct CdState : PlayState {
  int32_t drive = -1;           // CdDrive
  uint32_t from = 0, to = 0;    // CdRange (TMSF), with the repeat count
  std::vector<CdTocEntry> toc;  // CdTrackTable, filled by _get_cdda_toc
  bool toc_read = false;
  bool layout_scanned = false;
  std::vector<CdTrackFile> layout;  // track 1 first
  // The drive's own volume (0..255), as it took it from its unit's
  // registry value when it was last opened.
  int32_t drive_level = 255;
};

enum VolumeChannelId { kVolMain = 0, kVolCdda = 1, kVolMidi = 2, kVolWave = 3, kVolChannels = 4 };

constexpr int kMaxDriveUnits = 16;

// What a channel's method controls: nothing, our own line (the channel's
// gain in the mixer, which every mixer line and device volume of the method
// tables stands for), or the CD-ROM drive units' registry values.
enum class VolumeDevice : uint8_t { kNone, kLine, kDriveUnits };

struct DriveUnit {
  int32_t unit = 0;
  uint8_t saved[8] = {};  // its "Volume Settings" at set-up: unit, level
};

struct VolumeChannel {
  int32_t method = 0;  // VolumeMethod: an index into the channel's method table
  int32_t volume = 1000;
  int32_t fader = 65535;
  int32_t restore = 1;  // give the start-up value back on deactivation and exit
  int32_t fade_step = 0;
  int32_t fade_period = 0;
  int32_t fade_count = 0;  // 0: no fade
  int32_t fade_end = 0;
  VolumeDevice device = VolumeDevice::kNone;
  uint32_t line = 65535;    // our line's value 0..65535, what the mixer plays
  uint32_t line_saved = 0;  // its value at set-up
  int32_t unit_count = 0;
  DriveUnit units[kMaxDriveUnits];
};

struct MediaState {
  char load_wav_name[kNameBuffer] = {};  // the file-monitor record "filename_load_wav"
  WaveState wave;
  MidiState midi;
  CdState cd;
  VolumeChannel volume[kVolChannels];
  int32_t volume_active = 0;  // VolumeActive
  // The synthesiser outlives the mixer whose MIDI source renders it.
  std::unique_ptr<MidiSynth> synth;
  std::unique_ptr<Mixer> mixer;
  std::string soundfont;      // --soundfont, or the configured one
  bool synth_failed = false;  // reported once
  // Headless: the media tick renders one tick of output and keeps it here
  // for --audio-out (appended interleaved stereo at the mix rate).
  bool render_on_tick = true;
  // A windowed run plays through the host's audio device instead.
  bool use_audio_device = false;
  std::vector<int16_t>* capture = nullptr;
  VideoState video;  // after the mixer: its decoder stops first
};
