// Opening an archive of 1000 small members, loading them all, and loading a
// 20 MB member, through the engine's file layer on a temporary directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "lzss_pack.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "storage/archive.h"
#include "storage/file_access.h"
#include "storage/load_file.h"

namespace {

// Builds two archives in a temporary directory and times the engine's file layer on them. Game
// packs and writes the files once, when the first Run asks for it, and each Run then points a
// fresh Engine at the same directory. A benchmark makes its Run before the timed loop, so the
// packing is never measured, then opens an archive, loads members by name and closes it while the
// Engine still exists.
constexpr int kSmall = 1000;
constexpr size_t kBig = 20u << 20;

void Put(const std::string& path, const std::vector<uint8_t>& v) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size()));
}

std::string SmallName(int i) {
  // Zero padding gives each index below 10000 nine characters, so 7 becomes M0007.SO4 and fits
  // with its terminator.
  char name[16];
  std::snprintf(name, sizeof(name), "M%04d.SO4", i);
  return name;
}

struct Game {
  std::string root, game;
  Game() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qelbo-bench-archive-XXXXXX";
    root = mkdtemp(tmpl);
    game = root + "/game";
    std::filesystem::create_directories(game);
    // The fixed seed repeats the same lengths and bytes on every run, which keeps timings
    // comparable.
    std::mt19937 rng(7);
    std::vector<ArchiveMemberSource> small;
    for (int i = 0; i < kSmall; ++i) {
      // Lengths run from 200 to 1999 bytes, and using only the letters a to h leaves repeats for
      // the packer.
      std::vector<uint8_t> text(200 + rng() % 1800);
      for (auto& b : text) b = static_cast<uint8_t>('a' + rng() % 8);
      small.push_back({SmallName(i), LzssPack(text.data(), text.size()), {}});
    }
    ArchiveListImages img;
    std::string why;
    if (!BuildArchiveList(small, &img, &why)) std::abort();
    Put(game + "/SMALL.DAT", img.data);
    Put(game + "/SMALL.LST", img.list);
    Put(game + "/SMALL.TAG", img.tags);
    // A big member: a picture-like mix that packs to about a third.
    std::vector<uint8_t> big(kBig);
    // Three bytes in every 21 are random; the others hold i >> 9, which changes every 512 bytes.
    // Bytes 0 to 2 are noise, 3 to 20 are 0.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i / 3) % 7 == 0 ? rng() : i >> 9);
    std::vector<ArchiveMemberSource> large{{"BIG.BMP", big, {}}, {"BIG.SO4", LzssPack(big.data(), big.size()), {}}};
    if (!BuildArchiveList(large, &img, &why)) std::abort();
    Put(game + "/BIG.DAT", img.data);
    Put(game + "/BIG.LST", img.list);
  }
  ~Game() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(root, ec);
  }
};

Game& TheGame() {
  static Game g;
  return g;
}

struct Run {
  // Declared before e so that it is destroyed after it, as e.host comes from it.
  HeadlessHost host;
  Engine e;
  Run() {
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    e.storage.game_dir = TheGame().game;
    e.storage.save_dir = TheGame().root + "/save";
    InitDataDirs(e);
  }
};

void BM_OpenArchive1000(benchmark::State& state) {
  Run r;
  for (auto _ : state) {
    if (!OpenArchive(r.e, "SMALL.DAT", "SMALL.LST", "SMALL.TAG", false)) state.SkipWithError("open failed");
  }
  CloseArchive(r.e);
}
BENCHMARK(BM_OpenArchive1000)->Unit(benchmark::kMicrosecond);

void BM_LoadAll1000Members(benchmark::State& state) {
  Run r;
  OpenArchive(r.e, "SMALL.DAT", "SMALL.LST", "SMALL.TAG", false);
  std::vector<std::string> names;
  for (int i = 0; i < kSmall; ++i) names.push_back(SmallName(i));
  std::vector<uint8_t> slot;
  uint64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& n : names) {
      if (!LoadFile(r.e, n.c_str(), slot, static_cast<int>(state.range(0)))) state.SkipWithError("load failed");
      bytes += slot.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmall);
  CloseArchive(r.e);
}
BENCHMARK(BM_LoadAll1000Members)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Load20MbMember(benchmark::State& state) {
  Run r;
  OpenArchive(r.e, "BIG.DAT", "BIG.LST", nullptr, false);
  // Argument 0 picks the packed copy and 2 the stored one. Both were made from the same 20 MB, so
  // the byte rate uses kBig for either.
  const bool packed = state.range(0) == 0;
  std::vector<uint8_t> slot;
  for (auto _ : state) {
    if (!LoadFile(r.e, packed ? "BIG.SO4" : "BIG.BMP", slot, packed ? 0 : 2)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBig));
  CloseArchive(r.e);
}
BENCHMARK(BM_Load20MbMember)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
