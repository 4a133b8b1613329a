// CUE sheets and track file names on arbitrary text; the track table built
// from whatever lengths the sheet gives.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/cd_tracks.h"

// Treats the input as a track file name, then as a CUE sheet, and aborts when a result breaks its
// promised range or count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int n = TrackFileNumber(text);
  // 0 means no track number was found.
  if (n != 0 && (n < 2 || n > kCdMaxTracks)) std::abort();
  CueSheet sheet;
  std::string why;
  if (!ParseCueSheet(text, &sheet, &why)) return 0;
  if (sheet.tracks.empty() || sheet.tracks.size() > static_cast<size_t>(kCdMaxTracks)) std::abort();
  std::vector<uint32_t> file_frames;
  // Invented lengths, starting 0, 7919, 15838, so an empty file is covered too.
  for (size_t i = 0; i < sheet.files.size(); ++i) file_frames.push_back(static_cast<uint32_t>(i * 7919 % 400000));
  for (const CueTrack& t : sheet.tracks)
    if (t.file < 0 || static_cast<size_t>(t.file) >= sheet.files.size()) std::abort();
  auto lengths = CueTrackLengths(sheet, file_frames);
  auto toc = BuildCdToc(lengths);
  if (toc.size() != sheet.tracks.size()) std::abort();
  // Lengths must survive the trip through MSF, except from 255 minutes (1147500 frames) up.
  for (size_t i = 0; i < toc.size(); ++i)
    if (MsfToFrames(toc[i].length_msf) != lengths[i] && lengths[i] < 255u * 60 * 75) std::abort();
  return 0;
}
