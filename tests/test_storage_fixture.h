// A game directory and a writable directory in a fresh temporary directory,
// with the headless file layer (fault injection) and a script run around them.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_files.h"
#include "script_harness.h"
#include "storage/file_access.h"

struct StorageFixture {
  // Declared before r, so it is destroyed after the engine, which keeps its address in storage.fs.
  HeadlessFiles files;
  std::string root, game, save;
  ScriptRun r;
  // e and host are aliases into this object's own r, so they are valid only as long as the
  // fixture.
  Engine& e = r.e;
  HeadlessHost& host = r.host;

  StorageFixture() {
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/qelbo-storage-XXXXXX";
    root = mkdtemp(tmpl);
    game = root + "/game";
    save = root + "/save";
    std::filesystem::create_directories(game);
    e.storage.game_dir = game;
    e.storage.save_dir = save;
    e.storage.fs = &files;
    InitDataDirs(e);
    std::snprintf(e.script.calls.current_script_name, kNameBuffer, "TEST.SO4");
  }
  ~StorageFixture() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  static void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Writes straight to disk, past the HeadlessFiles layer; a test that has already looked paths
    // up must call files.InvalidateCache() afterwards.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
    Put(path, std::string(bytes.begin(), bytes.end()));
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file also reads as an empty string; use Has to tell the two apart.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Has(const std::string& path) { return std::filesystem::exists(path); }
  // Every file below dir (relative names), to find stray temporaries.
  static std::vector<std::string> Tree(const std::string& dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& ent : std::filesystem::recursive_directory_iterator(dir))
      out.push_back(std::filesystem::relative(ent.path(), dir).string());
    // Directory iteration has no defined order, so sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Box(size_t i) const { return i < host.boxes.size() ? host.boxes[i].text : std::string(); }
};
