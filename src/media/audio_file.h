// Sound files of any format FFmpeg reads (and raw CD sectors), decoded to
// the mix format with sample-exact seeking, for CD tracks from files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct AudioFileImpl;

class AudioFile {
 public:
  AudioFile();
  ~AudioFile();
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;
  // raw: 44.1 kHz 16-bit stereo without a header (a disc image's sectors).
  bool Open(const std::string& path, bool raw);
  // Positions the next Read at `mix_frame` frames from the file's start.
  bool Seek(uint64_t mix_frame);
  // Interleaved stereo float at the mix rate; fewer frames at the end.
  size_t Read(float* out, size_t frames);
  // The stream's length in mix frames, 0 when unknown.
  uint64_t LengthFrames() const;

 private:
  std::unique_ptr<AudioFileImpl> impl_;
};
