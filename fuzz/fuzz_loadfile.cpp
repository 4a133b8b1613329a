// The archive as the engine opens it (both forms) and LoadFile on its members
// and on plain files. Input: a selector byte, then
//   0: a plain file, loaded in modes 0, 1 and 2;
//   1: u16 list length, the list file, the data file (list form);
//   2: u16 list length, u16 tag length, list, tags, data (list form with tags);
//   3: a file that carries an appended archive.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/le_reader.h"
#include "fuzz_game_dirs.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "storage/archive.h"
#include "storage/file_access.h"
#include "storage/load_file.h"

namespace {

void LoadAll(Engine& e, const char* name) {
  for (int mode = 0; mode < 3; ++mode) {
    std::vector<uint8_t> slot;
    if (LoadFile(e, name, slot, mode) && slot.size() != e.storage.loaded_size) std::abort();
  }
  uint8_t buf[64];
  ReadFileInto(e, name, buf, sizeof(buf), 3, 40);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGameDirs dirs("loadfile", false);
  if (size < 1) return 0;
  HeadlessHost host;  // every box answers Cancel
  Engine e;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  e.storage.game_dir = dirs.game;
  e.storage.save_dir = dirs.save;
  InitDataDirs(e);
  const uint8_t sel = data[0] % 4;
  const uint8_t* p = data + 1;
  size_t n = size - 1;
  if (sel == 0) {
    PutFuzzFile(dirs.game + "/M.SO4", p, n);
    LoadAll(e, "m.so4");
    return 0;
  }
  if (sel == 3) {
    PutFuzzFile(dirs.game + "/GAME.EXE", p, n);
    if (!OpenArchiveAppended(e, "GAME.EXE")) return 0;
  } else {
    size_t head = sel == 1 ? 2 : 4;
    if (n < head) return 0;
    size_t list = Le16({p, n}, 0), tags = sel == 2 ? Le16({p, n}, 2) : 0;
    p += head;
    n -= head;
    if (list > n) list = n;
    if (tags > n - list) tags = n - list;
    PutFuzzFile(dirs.game + "/A.LST", p, list);
    PutFuzzFile(dirs.game + "/A.TAG", p + list, tags);
    PutFuzzFile(dirs.game + "/A.DAT", p + list + tags, n - list - tags);
    if (!OpenArchive(e, "A.DAT", "A.LST", sel == 2 ? "A.TAG" : nullptr, false)) return 0;
  }
  const ArchiveIndex& index = e.storage.archive.index;
  if (!index.tags.empty() && index.tags.size() != index.entries.size()) std::abort();
  for (size_t i = 0; i < index.entries.size() && i < 8; ++i) {
    std::string name = e.storage.archive.index.entries[i].name;
    LoadAll(e, name.c_str());
  }
  CloseArchive(e);
  return 0;
}
