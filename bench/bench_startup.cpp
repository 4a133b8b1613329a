// Start-up: from a fresh engine to the first instruction of INIT.SO4, for a
// game whose archive holds 1000 members, headless.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "assembler.h"
#include "lzss_pack.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/main_window.h"
#include "runtime/settings.h"
#include "runtime/shutdown.h"
#include "runtime/startup.h"

namespace {

// Times an engine from construction until its first script has begun to run, with the shutdown
// included in each iteration. MakeGame builds the archive and the configuration in a temporary
// directory; every iteration then points a new engine at that directory and enters WinMain.
// FirstInstruction receives the host's events there, passes them on to the engine and asks the
// loop to quit once an instruction has been counted.
void WriteFile(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A game directory with GAME.DAT/GAME.LST/GAME.TAG of 1000 members, one of
// them INIT.SO4.
std::string MakeGame() {
  // mkdtemp replaces the X's in place, so the template must be a writable array.
  char tmpl[] = "/tmp/qelbo-bench-XXXXXX";
  std::string dir = std::string(mkdtemp(tmpl)) + "/";
  std::vector<uint8_t> code;
  std::string error;
  Assemble("label v[1] = 1\n", "INIT.SO4", AssembleOptions{}, &code, &error);
  std::vector<ArchiveMemberSource> members;
  for (int i = 0; i < 999; ++i) {
    ArchiveMemberSource m;
    m.name = "F" + std::to_string(i) + ".BMP";
    // Sizes run from 64 to 263 bytes: F300.BMP gets 164 bytes of value 44 (300 - 256). The members
    // are filler, not real pictures.
    m.data.assign(64 + i % 200, static_cast<uint8_t>(i));
    members.push_back(std::move(m));
  }
  ArchiveMemberSource init;
  init.name = "INIT.SO4";
  init.data = LzssPack(code.data(), code.size());
  members.push_back(std::move(init));
  ArchiveListImages images;
  BuildArchiveList(members, &images, &error);
  WriteFile(dir + "GAME.DAT", images.data);
  WriteFile(dir + "GAME.LST", images.list);
  WriteFile(dir + "GAME.TAG", images.tags);
  std::ofstream cfg(dir + "GAME.cfg");
  // The values carry no names, so their order matters. The stream is flushed and closed when the
  // function returns, before the game is located.
  for (const char* line : {"Bench", "640", "480", "22000", "30096", "INIT.SO4", "GAME.DAT", "GAME.LST", "GAME.TAG", "",
                           "1280", "960", "GAME.VER", "1280", "960", "", "CD", "label"})
    cfg << line << "\r\n";
  return dir;
}

// Stops the loop at the first executed instruction.
class FirstInstruction : public HostClient {
 public:
  explicit FirstInstruction(Engine& e) : e_(e) {}
  void HandleEvent(const HostEvent& ev) override {
    // The engine handles the event first, so instructions run by this very timer tick already
    // count below.
    MainWndProc(e_, ev);
    if (ev.kind == HostEventKind::kTimer && e_.script.exec.executed > 0) e_.host.events->PostQuit(0);
  }

 private:
  Engine& e_;
};

void BM_StartupToFirstInstruction(benchmark::State& state) {
  // Static, so the game is built once even when the library calls this function again with more
  // iterations.
  static const std::string dir = MakeGame();
  for (auto _ : state) {
    auto engine = std::make_unique<Engine>();
    Engine& e = *engine;
    HeadlessHost host;
    e.host = host.Services();
    e.log.stderr_level = LogLevel::kOff;
    std::string why;
    LocateGame(dir, "", &e.runtime.game, &why);
    e.storage.game_dir = e.storage.save_dir = dir;
    FirstInstruction client(e);
    WinMain(e, client);
    if (e.script.exec.executed == 0) state.SkipWithError("INIT.SO4 did not run");
    benchmark::DoNotOptimize(e.script.vars.table.data());
    // Runs while the host still exists: it is declared after the engine and so is destroyed first.
    Shutdown(e);
  }
}
BENCHMARK(BM_StartupToFirstInstruction)->Unit(benchmark::kMillisecond);

}  // namespace
