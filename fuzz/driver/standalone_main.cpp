// Runs a fuzz target without libFuzzer: every file of the seed corpus, then a
// bounded, reproducible stream of mutations of those seeds and of random bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Feeds inputs to the linked fuzz target, whose return value is ignored; a failure shows when the
// target ends the process. main loads the seeds named on the command line, runs them unchanged,
// then builds further inputs and passes each through Mutate. The generator has a fixed seed and
// directory files are sorted, so one build given the same files and arguments repeats the same
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A file that can't be opened gives an empty vector, which still counts as a seed.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Mutate(std::vector<uint8_t>& d, std::mt19937& rng) {
  int edits = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    switch (rng() % 5) {
      case 0:
        if (!d.empty()) d[rng() % d.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:
        if (!d.empty()) d[rng() % d.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:
        // The new size is below the old one, so this edit always shortens; one byte becomes none.
        if (!d.empty()) d.resize(rng() % d.size());
        break;
      case 3:
        d.insert(d.begin() + static_cast<long>(d.empty() ? 0 : rng() % d.size()), static_cast<uint8_t>(rng()));
        break;
      default: {
        // Interesting words: lengths and offsets that overflow or point far away.
        static const uint32_t words[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xffff, 0x10000, 4, 8};
        if (d.size() >= 4) {
          // The last offset is size - 4, so the word fits; memcpy allows an unaligned place.
          uint32_t w = words[rng() % (sizeof(words) / sizeof(words[0]))];
          std::memcpy(&d[rng() % (d.size() - 3)], &w, 4);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 1000;
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // Text that is not a number gives 0, which runs the seeds alone.
      runs = std::strtol(argv[++i], nullptr, 10);
      continue;
    }
    std::filesystem::path p(argv[i]);
    // With an error code a missing path doesn't throw; it is passed over.
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      std::vector<std::filesystem::path> files;
      for (auto& entry : std::filesystem::directory_iterator(p, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (auto& f : files) seeds.push_back(ReadAll(f));
    } else if (std::filesystem::is_regular_file(p, ec)) {
      seeds.push_back(ReadAll(p));
    }
  }
  for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937 rng(12345);
  for (long i = 0; i < runs; ++i) {
    std::vector<uint8_t> d;
    // About three inputs in four start from a seed, the rest from 0 to 511 random bytes; without
    // seeds all are random.
    if (!seeds.empty() && rng() % 4 != 0) {
      d = seeds[rng() % seeds.size()];
    } else {
      d.resize(rng() % 512);
      for (auto& b : d) b = static_cast<uint8_t>(rng());
    }
    Mutate(d, rng);
    LLVMFuzzerTestOneInput(d.data(), d.size());
  }
  std::printf("%zu seeds and %ld generated inputs ran\n", seeds.size(), runs);
  return 0;
}
