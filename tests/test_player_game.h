// A game directory in a temporary place for end-to-end runs of the player:
// a .cfg, scripts assembled and LZSS-packed, other files, then a headless
// run with the player's own options.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "lzss_pack.h"
#include "runtime/engine.h"
#include "runtime/player.h"

struct TestGame {
  std::string dir;  // with a trailing '/'

  TestGame() {
    char tmpl[] = "/tmp/qelbo-game-XXXXXX";
    const char* d = mkdtemp(tmpl);
    dir = std::string(d ? d : "/tmp") + "/";
  }
  ~TestGame() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  void File(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream f(dir + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Text(const std::string& name, const std::string& text) const {
    File(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Read(const std::string& path) const {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  // The 18 lines of a .cfg in its line order (line 9 is setting 18).
  static std::vector<std::string> CfgLines(const std::string& caption = "Test Game") {
    return {caption, "640",  "480", "1000",     "1000", "INIT.SO4", "", "",   "",
            "",      "1280", "960", "GAME.VER", "1280", "960",      "", "CD", "CD label"};
  }
  void Cfg(const std::vector<std::string>& lines, const std::string& name = "GAME.cfg") const {
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    Text(name, t);
  }
  // A script assembled and packed as the engine loads every so4 file.
  bool Script(const std::string& name, const std::string& source, std::string* error = nullptr) const {
    std::vector<uint8_t> bytes;
    std::string err;
    if (!Assemble(source, name, AssembleOptions{}, &bytes, &err)) {
      ADD_FAILURE() << err;
      if (error) *error = err;
      return false;
    }
    File(name, LzssPack(bytes.data(), bytes.size()));
    return true;
  }

  // A headless run with these options; `at_end` sees the engine before it
  // shuts down.
  int Run(std::vector<std::string> args, std::function<void(Engine&, Host&)> at_end = nullptr,
          const std::string& game = "") const {
    std::vector<std::string> all = {"qelbo", "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(game.empty() ? dir : game);
    std::vector<const char*> argv;
    for (const std::string& a : all) argv.push_back(a.c_str());
    PlayerOptions opt;
    std::string error;
    if (!ParsePlayerArgs(static_cast<int>(argv.size()), argv.data(), &opt, &error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    opt.at_end = std::move(at_end);
    return RunPlayer(opt, nullptr);
  }
};
