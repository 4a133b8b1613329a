// A CD play from track files: a list of file segments (a TMSF range may
// cross tracks), played `repeat` times (0 = without end) without a gap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/audio_source.h"

struct CdSegment {
  std::string path;
  bool raw = false;     // raw sectors of a disc image
  uint64_t start = 0;   // in the file, mix frames
  uint64_t length = 0;  // mix frames
};

std::unique_ptr<AudioSource> MakeCdSource(std::vector<CdSegment> segments, int repeat);
