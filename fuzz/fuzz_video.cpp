// The opening path of videos on truncated and mutated files: whatever FFmpeg
// makes of the bytes, opening fails cleanly or gives pictures of exactly the
// size asked and whole stereo frames, and the stream ends in bounded time.
// The first byte chooses where the file is cut.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/video_file.h"

namespace {

// The file FFmpeg reads, removed when the run ends.
struct ScratchFile {
  std::string path = "/tmp/qelbo-fuzz-video-" + std::to_string(getpid());
  ~ScratchFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t cut = size - 1;
  if (data[0] < 128) cut = cut * data[0] / 128;
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, cut, f);
  std::fclose(f);
  VideoFile video;
  std::string why;
  if (!video.Open(path, &why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  const int32_t w = 1 + data[0] % 37, h = 1 + data[0] % 23;
  if (!video.SetOutputSize(w, h)) std::abort();
  VideoPicture picture;
  std::vector<float> sound;
  for (int items = 0; items < 200; ++items) {
    size_t before = sound.size();
    VideoItem item = video.Next(&picture, &sound, &why);
    if (item == VideoItem::kEnd || item == VideoItem::kError) break;
    if (item == VideoItem::kPicture &&
        (picture.width != w || picture.height != h || picture.bgr.size() != static_cast<size_t>(w) * h * 3))
      std::abort();
    if (item == VideoItem::kSound && (sound.size() <= before || sound.size() % 2 != 0)) std::abort();
    if (sound.size() > (1u << 22)) sound.clear();
  }
  return 0;
}
