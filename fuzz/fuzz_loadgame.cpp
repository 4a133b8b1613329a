// Save games, variable files and the registry store read back from damaged
// files: LoadGame, load_reg's ReadFileInto and the registry parser.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_game_dirs.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "storage/file_access.h"
#include "storage/registry.h"
#include "storage/registry_store.h"
#include "storage/save_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGameDirs dirs("loadgame", true);
  HeadlessHost host;
  Engine e;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  e.storage.game_dir = dirs.game;
  e.storage.save_dir = dirs.save;
  InitDataDirs(e);
  // A small table: 2000 + 8 saved + 4 extra variables.
  e.script.vars.saved_count = 8;
  e.script.vars.table.assign(2012, 0x55555555);
  PutFuzzFile(dirs.game + "/S.DAT", data, size);

  if (LoadGame(e, "S.DAT")) {
    if (size < SaveImageSize(e)) std::abort();
    if (std::memchr(e.script.calls.current_script_name, 0, 260) == nullptr) std::abort();
    if (e.script.vars.table[1500] != 0x55555555) std::abort();
  }
  // load_reg near the end of the table.
  auto& t = e.script.vars.table;
  ReadFileInto(e, "S.DAT", t.data() + 2010, 2 * 4, 0, 0);
  if (t.size() != 2012) std::abort();

  // The same bytes as the registry store's file.
  PutFuzzFile(dirs.save + "/registry.txt", data, size);
  std::string path(reinterpret_cast<const char*>(data), size < 40 ? size : 40);
  path = path.c_str();
  char buf[16];
  RegExists(e, path.c_str());
  RegReadString(e, path.c_str(), buf, sizeof(buf));
  RegistryStore s;
  if (ParseRegistry(std::string_view(reinterpret_cast<const char*>(data), size), &s)) {
    RegistryStore again;
    if (!ParseRegistry(SerializeRegistry(s), &again) || SerializeRegistry(again) != SerializeRegistry(s)) std::abort();
  }
  return 0;
}
