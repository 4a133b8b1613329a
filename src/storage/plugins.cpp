/*
 * Turns the "*.spi" names in the game folder into a table of slots and decodes pictures through
 * it. LoadPlugins pairs a name with a native module or with the built-in functions; both fill the
 * same function pointers, so LoadPluginPicture calls either kind alike. The decoded picture comes
 * back as two malloc'd blocks that PluginPicture owns, and they are checked before success is
 * reported. The table must be built before a picture is asked for, since with no slots a file that
 * loads still ends in the cannot-load message.
 */
#include "storage/plugins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "formats/picture_standin.h"
#include "formats/plugin_dib.h"
#include "platform/host.h"
#include "platform/modules.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "storage/load_file.h"

namespace {

// Changes the bytes A to Z alone, so the result does not depend on the locale and bytes outside
// ASCII stay as they were.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The native plug-in for a slot: NAME.spi.so in the game folder, then in the
// player's plug-in folder, matched without regard to case.
std::string FindNative(const Engine& e, const std::string& spi) {
  // The slot's name already ends in .spi, so "Foo.SPI" looks for "foo.spi.so".
  const std::string want = Lower(spi + ".so");
  for (const std::string& dir : {e.storage.game_dir, e.storage.plugin_dir}) {
    if (dir.empty()) continue;
    // The path is built from the name as listed, not from the lowered one, because a
    // case-sensitive file system opens the file under its real spelling only.
    for (const std::string& name : ListFilesEndingIn(dir, ".spi.so"))
      if (Lower(name) == want) return std::filesystem::absolute(std::filesystem::path(dir) / name).string();
  }
  return {};
}

// On failure s.module is null again, so the caller can drop the slot with nothing left to unload.
bool LoadNative(Engine& e, PluginSlot& s) {
  std::string error;
  s.module = OpenModule(s.module_path, &error);
  if (s.module == nullptr) {
    LogWrite(e.log, LogLevel::kWarn, "plug-in %s: %s does not load (%s); skipped", s.file.c_str(),
             s.module_path.c_str(), error.c_str());
    return false;
  }
  s.get_plugin_info = reinterpret_cast<QelboGetPluginInfo>(ModuleSymbol(s.module, "GetPluginInfo"));
  s.is_supported = reinterpret_cast<QelboIsSupported>(ModuleSymbol(s.module, "IsSupported"));
  s.get_picture_info = reinterpret_cast<QelboGetPictureInfo>(ModuleSymbol(s.module, "GetPictureInfo"));
  s.get_picture = reinterpret_cast<QelboGetPicture>(ModuleSymbol(s.module, "GetPicture"));
  // GetPluginInfo is not required, so get_plugin_info may be null in a slot that loaded.
  if (s.is_supported == nullptr || s.get_picture_info == nullptr || s.get_picture == nullptr) {
    LogWrite(e.log, LogLevel::kWarn, "plug-in %s: %s lacks IsSupported, GetPictureInfo or GetPicture; skipped",
             s.file.c_str(), s.module_path.c_str());
    // PluginSlot has no destructor; without this call the handle would be lost when the caller
    // drops the slot.
    CloseModule(s.module);
    s.module = nullptr;
    return false;
  }
  return true;
}

void Message(Engine& e, const char* name, const char* text) { ErrorBox2(e, name, text, kBoxOk | kBoxIconWarning); }

}  // namespace

void PluginPicture::Reset() {
  std::free(info.data);
  std::free(bits.data);
  // The pointers are cleared after the free because the destructor calls Reset again; stale ones
  // would be freed twice.
  info = {};
  bits = {};
  slot = -1;
}

void FreePlugins(Engine& e) {
  for (PluginSlot& s : e.storage.plugins.slots) CloseModule(s.module);
  // The slots' function pointers lead into the modules just closed, so the table is emptied in the
  // same step.
  e.storage.plugins = PluginTable{};
}

void LoadPlugins(Engine& e) {
  FreePlugins(e);
  PluginTable& t = e.storage.plugins;
  const std::vector<std::string> files = ListFilesEndingIn(e.storage.game_dir, ".spi");
  // Counts the files found, not the slots: three files of which one has an unusable module give
  // count 3 and two slots.
  t.count = static_cast<int>(files.size());
  for (const std::string& file : files) {
    PluginSlot s;
    s.file = file;
    s.module_path = FindNative(e, file);
    if (!s.module_path.empty()) {
      // A native module that is found but fails drops its file altogether; the built-in decoders
      // stand in just for names with no module.
      if (!LoadNative(e, s)) continue;  // the slot is reused by the next file
    } else {
      s.get_plugin_info = StandinGetPluginInfo;
      s.is_supported = StandinIsSupported;
      s.get_picture_info = StandinGetPictureInfo;
      s.get_picture = StandinGetPicture;
    }
    LogWrite(e.log, LogLevel::kInfo, "plug-in slot %zu: %s served by %s", t.slots.size(), file.c_str(),
             s.module_path.empty() ? "the built-in decoders" : s.module_path.c_str());
    // The log line above takes slots.size() as the new slot's index, so it has to run before this
    // push.
    t.slots.push_back(std::move(s));
  }
  LogWrite(e.log, LogLevel::kInfo, "plug-ins: %d \"*.spi\" files, %zu slots loaded", t.count, t.slots.size());
}

bool LoadPluginPicture(Engine& e, const char* name, PluginPicture* out) {
  // Frees an earlier picture first, so a failed load leaves *out empty and not holding old blocks.
  out->Reset();
  std::vector<uint8_t> image;
  if (!LoadFile(e, name, image, 2)) return false;
  // Slots are given a head of fixed size: a 100-byte file fills the first 100 bytes and the rest
  // stay zero.
  uint8_t head[QELBO_PLUGIN_HEAD_SIZE] = {};
  if (!image.empty()) std::memcpy(head, image.data(), std::min(image.size(), sizeof(head)));

  const std::vector<PluginSlot>& slots = e.storage.plugins.slots;
  int chosen = -1;
  for (size_t i = 0; i < slots.size() && chosen < 0; ++i)
    if (slots[i].is_supported(name, head) != 0) chosen = static_cast<int>(i);
  if (chosen < 0) {
    Message(e, name, " をロードすることは出来ません(命令:loadgrph)");
    return false;
  }
  const PluginSlot& s = slots[static_cast<size_t>(chosen)];
  LogWrite(e.log, LogLevel::kInfo, "%s: plug-in slot %d (%s, %s)", Cp932ToUtf8(name).c_str(), chosen, s.file.c_str(),
           s.module_path.empty() ? "built-in decoders" : s.module_path.c_str());
  const int32_t r = s.get_picture(image.data(), static_cast<int64_t>(image.size()), QELBO_PLUGIN_MEMORY_IMAGE,
                                  &out->info, &out->bits, nullptr, 0);
  // Whatever the plug-in returns, nothing is drawn from an unchecked bitmap.
  const PluginDibCheck check =
      r == QELBO_PLUGIN_OK ? CheckPluginDib(out->Info(), out->Bits()) : PluginDibCheck::kDamaged;
  if (r != QELBO_PLUGIN_OK || check == PluginDibCheck::kDamaged) {
    LogWrite(e.log, LogLevel::kWarn, "%s: GetPicture of slot %d %s", Cp932ToUtf8(name).c_str(), chosen,
             r != QELBO_PLUGIN_OK ? "failed" : "handed over a damaged bitmap");
    // A failing plug-in may already have handed over a block; Reset frees it.
    out->Reset();
    Message(e, name, " をロードすることは出来ません(命令:loadgrph)");
    return false;
  }
  if (check == PluginDibCheck::kCompressed || check == PluginDibCheck::kBadDepth) {
    out->Reset();
    Message(e, name,
            check == PluginDibCheck::kCompressed
                ? "が 圧縮されています"
                : " は1/4/8/24bit以外です。1/4/8/24bit以外のSPIはロードできません(命令:loadgrph)");
    return false;
  }
  // Set last, so a slot of 0 or more means that the blocks passed the check.
  out->slot = chosen;
  return true;
}
