// Video: a 640 x 480 MPEG-1 video with sound at 30 pictures a second,
// decoded on its thread and presented at its rate on 16 ms ticks as in a
// window (the decoder runs ahead, nobody waits, late pictures are skipped):
// the CPU used, as a percentage of one core, and the pictures dropped.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "graphics/compositor.h"
#include "graphics/palette.h"
#include "graphics/video_layer.h"
#include "graphics/window_table.h"
#include "media/audio_source.h"
#include "media/video_decoder.h"
#include "media/video_sound_source.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_VideoPlay640x480(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "qelbo-bench-video";
  std::filesystem::create_directories(dir);
  std::string clip = (dir / "clip.mpg").string();
  std::string cmd =
      "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=640x480:rate=30:duration=4 "
      "-f lavfi -i sine=frequency=440:duration=4 -c:v mpeg1video -b:v 4M -c:a mp2 '" +
      clip + "'";
  if (std::system(cmd.c_str()) != 0) {
    state.SkipWithError("ffmpeg is needed to make the video");
    return;
  }
  HeadlessHost host;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  e.host = host.Services();
  e.script.vars.table.assign(2000, 0);
  InitWindowTable(e);
  InitPalette(e);
  CreateMainSurface(e, 640, 480);
  uint64_t shown = 0, dropped = 0;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    auto file = std::make_unique<VideoFile>();
    std::string why;
    if (!file->Open(clip, &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    auto queue = std::make_shared<VideoQueue>(false, VideoQueueLimits{});
    auto sound = MakeVideoSoundSource(queue);
    double cpu0 = CpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    VideoDecoder decoder(std::move(file), queue);
    std::vector<float> block(kMixFramesPerTick * 2);
    for (int tick = 1;; ++tick) {
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(16 * tick));
      // The sound is the clock, as in a window; the device takes a tick's.
      sound->Render(block.data(), kMixFramesPerTick);
      int64_t clock = static_cast<int64_t>(queue->SamplesTaken() * 1000000 / kMixRate);
      VideoPicture picture;
      bool got = false;
      int64_t pts = 0;
      while (queue->FrontPts(&pts) && pts <= clock) {
        dropped += got ? 1 : 0;
        got = queue->PopPicture(&picture);
      }
      if (got) {
        ++shown;
        ShowVideoPicture(e, 0, false, 0, 0, picture.width, picture.height, std::move(picture.bgr));
        ComposeFrame(e);
      }
      if (queue->Drained()) break;
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += CpuSeconds() - cpu0;
    dropped += queue->Dropped();
  }
  state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
  state.counters["shown"] = static_cast<double>(shown);
  state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(BM_VideoPlay640x480)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
