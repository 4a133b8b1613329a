// Picture plug-ins: the table of "*.spi" slots built when the script asks
// for it, and the load of a picture through the first slot that reads it.
// Windows plug-ins cannot run here: each slot is served by a native
// NAME.spi.so (game folder first, then the player's plug-in folder) or, when
// there is none, by the built-in decoders. See docs/plugins.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/plugin_abi.h"

struct Engine;

struct PluginSlot {
  std::string file;         // the "*.spi" file the slot stands for
  std::string module_path;  // the native plug-in, or empty for the built-in decoders
  void* module = nullptr;
  QelboGetPluginInfo get_plugin_info = nullptr;
  QelboIsSupported is_supported = nullptr;
  QelboGetPictureInfo get_picture_info = nullptr;
  QelboGetPicture get_picture = nullptr;
};

// PluginTable: `count` "*.spi" files were found; `slots` holds the ones
// that loaded, in listing order.
struct PluginTable {
  int count = 0;
  std::vector<PluginSlot> slots;
};

// The bitmap of one picture, both blocks owned (malloc'd by the plug-in,
// freed here) and checked: a 1-, 4-, 8- or 24-bit uncompressed DIB.
struct PluginPicture {
  QelboBlock info{};
  QelboBlock bits{};
  int slot = -1;

  PluginPicture() = default;
  PluginPicture(const PluginPicture&) = delete;
  PluginPicture& operator=(const PluginPicture&) = delete;
  ~PluginPicture() { Reset(); }
  void Reset();
  std::span<const uint8_t> Info() const { return {static_cast<const uint8_t*>(info.data), info.size}; }
  std::span<const uint8_t> Bits() const { return {static_cast<const uint8_t*>(bits.data), bits.size}; }
};

// Builds the table, replacing an earlier one.
void LoadPlugins(Engine& e);
// Unloads every module and empties the table.
void FreePlugins(Engine& e);

// Reads `name` (raw, never LZSS-decoded), offers its first 2048 bytes
// (zero-filled when shorter) to each slot in order and decodes it with the
// first that accepts it. False after the failure has been shown: the
// file's own messages, " をロードすることは出来ません(命令:loadgrph)" when no
// slot reads it or the plug-in fails or hands over a damaged bitmap, and the
// compressed and bit-depth messages of the picture loader.
bool LoadPluginPicture(Engine& e, const char* name, PluginPicture* out);
