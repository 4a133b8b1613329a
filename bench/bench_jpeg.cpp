// JPEG decode time of 4:2:0 quality-90 pictures, beside libjpeg-turbo: in
// the same process through its libjpeg interface (djpeg's defaults, rows of
// blue, green, red), and as djpeg decoding the same file to /dev/null (a
// whole process each time; the 8 x 8 run shows what the process itself
// costs).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "formats/jpeg.h"

#if QELBO_BENCH_LIBJPEG
#include <jpeglib.h>
#endif

// Times the decoding of synthetic pictures by the project's own decoder, by the libjpeg interface
// when it is built in, and by a spawned djpeg. All of them get their input from JpegFile, which
// has cjpeg compress a Scene the first time a size is asked for and remembers the path, so every
// decoder sees the same bytes. The in-process decoders read the file into memory before timing,
// while djpeg opens it itself on each pass. When a tool is missing the benchmark is skipped with
// an error.
extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

// Photo-like content: smooth shading, edges and fine texture.
Bytes Scene(int w, int h) {
  // A binary PPM: this text header, then red, green and blue bytes row by row. An 8 x 8 picture
  // has 192 bytes after the header.
  std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  Bytes b(head.begin(), head.end());
  uint32_t s = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      // The top five bits give 0 to 31, so the grain lies between -16 and 15.
      const int n = static_cast<int>(s >> 27) - 16;
      const double fx = x / static_cast<double>(w), fy = y / static_cast<double>(h);
      // Tiles of 97 x 61 pixels get 0, 40 or 80, which makes the hard edges. At x = 100, y = 70
      // the sum is 1 + 1, so the band is 80.
      const int band = ((x / 97 + y / 61) % 3) * 40;
      const int r = static_cast<int>(120 + 80 * std::sin(fx * 9 + fy * 4)) + n + band;
      const int g = static_cast<int>(110 + 70 * std::cos(fy * 11 - fx * 3)) + n;
      const int bl = static_cast<int>(100 + 90 * std::sin((fx + fy) * 17)) + n - band / 2;
      // Red can reach 120 + 80 + 15 + 80 = 295 and blue can fall to about -46. Without the clamp
      // the cast would wrap, turning 295 into 39.
      for (int v : {r, g, bl}) b.push_back(static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v));
    }
  return b;
}

std::string TempDir() {
  static std::string dir = [] {
    char t[] = "/tmp/qelbo-bench-jpeg-XXXXXX";
    return std::string(mkdtemp(t) ? t : "/tmp");
  }();
  return dir;
}

// The cjpeg file for a size, made once; empty when cjpeg is missing.
const std::string& JpegFile(int w, int h) {
  // Map nodes stay where they are when others are added, so the returned references remain valid.
  // An empty path is stored too, so a failed cjpeg is not tried again for that size.
  static std::map<std::pair<int, int>, std::string> files;
  auto it = files.find({w, h});
  if (it != files.end()) return it->second;
  const std::string base = TempDir() + "/" + std::to_string(w) + "x" + std::to_string(h);
  {
    const Bytes ppm = Scene(w, h);
    // The inner block closes the stream, which flushes the PPM before cjpeg reads it.
    std::ofstream f(base + ".ppm", std::ios::binary);
    f.write(reinterpret_cast<const char*>(ppm.data()), static_cast<std::streamsize>(ppm.size()));
  }
  // Sampling 2x2 for luma, with chroma left at 1x1, is 4:2:0.
  const std::string cmd = "cjpeg -quality 90 -sample 2x2 -outfile " + base + ".jpg " + base + ".ppm 2>/dev/null";
  std::string path = std::system(cmd.c_str()) == 0 ? base + ".jpg" : "";
  std::remove((base + ".ppm").c_str());
  return files[{w, h}] = path;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Decode(benchmark::State& state, int w, int h, JpegKernels kernels) {
  const std::string& path = JpegFile(w, h);
  if (path.empty()) {
    state.SkipWithError("cjpeg is not installed");
    return;
  }
  const Bytes file = ReadAll(path);
  for (auto _ : state) {
    // Declared inside the loop so that each pass starts with an empty bitmap and its pixel block
    // is released within the measured time.
    JpegBitmap bm;
    int r = JpegDecode(std::span<const uint8_t>(file.data(), file.size()), &bm, kernels);
    if (r != kJpegOk) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(bm.block.get());
  }
  state.counters["file_kB"] = static_cast<double>(file.size()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * w * h);
}

#if QELBO_BENCH_LIBJPEG
void Libjpeg(benchmark::State& state, int w, int h) {
  const std::string& path = JpegFile(w, h);
  if (path.empty()) {
    state.SkipWithError("cjpeg is not installed");
    return;
  }
  const Bytes file = ReadAll(path);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it. The standard one ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Has to come after jpeg_read_header, which sets the default colour space, and before
    // jpeg_start_decompress, which fixes the output format.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 3;
    Bytes out(stride * cinfo.output_height);
    // jpeg_read_scanlines advances output_scanline, which both moves the row pointer and ends the
    // loop.
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = out.data() + stride * cinfo.output_scanline;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}
#endif

void Djpeg(benchmark::State& state, int w, int h) {
  const std::string& path = JpegFile(w, h);
  if (path.empty() || std::system("djpeg -version >/dev/null 2>&1") != 0) {
    state.SkipWithError("cjpeg or djpeg (libjpeg-turbo-progs) is not installed");
    return;
  }
  std::string a0 = "djpeg", a1 = "-outfile", a2 = "/dev/null", a3 = path;
  // posix_spawnp takes pointers to non-const characters, hence the named strings, which must live
  // as long as argv is used.
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  for (auto _ : state) {
    pid_t pid;
    int status = 0;
    // Waiting here puts the child's whole life into the measured time. The status is 0 only for a
    // normal exit with code 0.
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        status != 0) {
      state.SkipWithError("djpeg failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_Decode640x480(benchmark::State& s) { Decode(s, 640, 480, JpegKernels::kFast); }
void BM_Decode640x480Plain(benchmark::State& s) { Decode(s, 640, 480, JpegKernels::kScalar); }
void BM_Decode1920x1080(benchmark::State& s) { Decode(s, 1920, 1080, JpegKernels::kFast); }
void BM_Decode1920x1080Plain(benchmark::State& s) { Decode(s, 1920, 1080, JpegKernels::kScalar); }
#if QELBO_BENCH_LIBJPEG
void BM_Libjpeg640x480(benchmark::State& s) { Libjpeg(s, 640, 480); }
void BM_Libjpeg1920x1080(benchmark::State& s) { Libjpeg(s, 1920, 1080); }
#endif
void BM_Djpeg8x8(benchmark::State& s) { Djpeg(s, 8, 8); }
void BM_Djpeg640x480(benchmark::State& s) { Djpeg(s, 640, 480); }
void BM_Djpeg1920x1080(benchmark::State& s) { Djpeg(s, 1920, 1080); }

}  // namespace

BENCHMARK(BM_Decode640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode640x480Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode1920x1080Plain)->Unit(benchmark::kMillisecond);
#if QELBO_BENCH_LIBJPEG
BENCHMARK(BM_Libjpeg640x480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Libjpeg1920x1080)->Unit(benchmark::kMillisecond);
#endif
// The work happens in a child process, whose CPU time is not counted for this one, so these runs
// go by the wall clock.
BENCHMARK(BM_Djpeg8x8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg640x480)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Djpeg1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();
