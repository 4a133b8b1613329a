// A game directory and a writable directory for fuzz targets that go
// through the file layer: made once per process, removed at its end.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct FuzzGameDirs {
  std::string root, game, save;
  FuzzGameDirs(const char* name, bool make_save) {
    std::string tmpl = std::string("/tmp/qelbo-fuzz-") + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    game = root + "/game";
    save = root + "/save";
    std::error_code ec;
    std::filesystem::create_directories(game, ec);
    if (!ec && make_save) std::filesystem::create_directories(save, ec);
    if (ec) std::abort();
  }
  ~FuzzGameDirs() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

inline void PutFuzzFile(const std::string& path, const uint8_t* p, size_t n) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}
