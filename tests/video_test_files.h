// Small videos for the video tests, made by the ffmpeg command from solid
// pictures of known colours, with or without a tone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio_test_files.h"

struct VideoSpec {
  std::vector<uint32_t> colours;  // 0xRRGGBB, one picture each
  int fps = 10;
  int width = 64, height = 48;
  std::string codec = "mjpeg";  // or "mpeg1video" (with an .mpg name)
  int tone_hz = 0;              // 0: no sound
  std::string pix_fmt = "";     // the stored pixel format; empty: the codec's usual
};

// Writes the video to path; false when ffmpeg fails.
inline bool MakeVideo(const std::string& path, const VideoSpec& s) {
  std::string raw = path + ".rgb";
  {
    std::ofstream out(raw, std::ios::binary);
    std::vector<char> pic(static_cast<size_t>(s.width) * s.height * 3);
    for (uint32_t c : s.colours) {
      for (size_t i = 0; i < pic.size(); i += 3) {
        pic[i] = static_cast<char>(c >> 16);
        pic[i + 1] = static_cast<char>(c >> 8);
        pic[i + 2] = static_cast<char>(c);
      }
      out.write(pic.data(), static_cast<std::streamsize>(pic.size()));
    }
  }
  double seconds = static_cast<double>(s.colours.size()) / s.fps;
  std::string cmd = "ffmpeg -nostdin -y -loglevel error -f rawvideo -pix_fmt rgb24 -s " + std::to_string(s.width) +
                    "x" + std::to_string(s.height) + " -r " + std::to_string(s.fps) + " -i '" + raw + "'";
  if (s.tone_hz)
    cmd += " -f lavfi -i sine=frequency=" + std::to_string(s.tone_hz) +
           ":sample_rate=44100:duration=" + std::to_string(seconds);
  std::string pix = !s.pix_fmt.empty() ? s.pix_fmt : s.codec == "mjpeg" ? "yuvj420p" : "yuv420p";
  cmd += " -c:v " + s.codec + " -q:v 2 -pix_fmt " + pix;
  if (s.tone_hz) cmd += s.codec == "mjpeg" ? " -c:a pcm_s16le" : " -c:a mp2 -b:a 128k";
  cmd += " '" + path + "'";
  bool ok = RunTool(cmd);
  std::remove(raw.c_str());
  return ok;
}
