// The layout of a CD rebuilt from files: which names are track files, CUE
// sheets for disc images, and the track table (MSF starts and lengths) that
// scripts read, laid out as on a disc whose track 1 is the game's data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr uint32_t kCdFramesPerSecond = 75;
constexpr uint32_t kCdLeadInFrames = 150;  // the 2-second lead-in before track 1
constexpr int kCdMaxTracks = 99;
// Track 1 when only audio files exist: the shortest track a disc may hold.
constexpr uint32_t kCdDataTrackFrames = 4 * kCdFramesPerSecond;
constexpr uint32_t kCdRawSectorSize = 2352;  // one frame of 44.1 kHz 16-bit stereo

struct CdTocEntry {
  uint32_t start_msf = 0;  // byte 0 minutes, byte 1 seconds, byte 2 frames
  uint32_t length_msf = 0;
};

uint32_t FramesToMsf(uint32_t frames);
uint32_t MsfToFrames(uint32_t msf);

// Track entries for tracks of the given lengths (in frames, track 1 first),
// starting after the lead-in.
std::vector<CdTocEntry> BuildCdToc(const std::vector<uint32_t>& lengths);

// 2..99 for "track02.ogg", "track2.flac", "track_02.mp3", "track_2.wav",
// "track02.opus" in any case; 0 for every other name.
int TrackFileNumber(std::string_view name);

struct CueTrack {
  int number = 0;
  int file = 0;  // index into CueSheet::files
  bool audio = false;
  uint32_t sector = kCdRawSectorSize;  // bytes per frame in a binary file
  uint32_t index1 = 0;                 // start in its file, frames
};

struct CueSheet {
  std::vector<std::string> files;  // as written, relative to the sheet
  std::vector<bool> binary;        // raw sectors, not a sound file
  std::vector<CueTrack> tracks;    // numbers rising from 1
};

// False, with the reason, when the sheet names no track, numbers tracks out
// of order or outside 1..99, or has a track before any FILE. Unknown lines
// are skipped.
bool ParseCueSheet(std::string_view text, CueSheet* out, std::string* why);

// Each track's length in frames: to the next track of the same file or to
// the file's end. file_frames holds each file's length in frames.
std::vector<uint32_t> CueTrackLengths(const CueSheet& sheet, const std::vector<uint32_t>& file_frames);
