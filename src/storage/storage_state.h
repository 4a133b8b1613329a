// State of the storage subsystem: data directories, the current file, the
// archive, the registry store and the save-game snapshot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/archive_format.h"
#include "platform/files/cp932_names.h"
#include "platform/files/file_system.h"
#include "storage/file_lib_state.h"
#include "storage/plugins.h"
#include "storage/registry_store.h"

struct Engine;

struct CurrentFile {
  int handle = kInvalidFile;
  char name[kNameBuffer] = {};
  bool in_archive = false;  // the handle is the archive's, positioned in a member
  bool writing = false;     // created by OpenForWrite; closing commits it
  bool write_failed = false;
  uint64_t start = 0;  // offset of the member (0 for a plain file)
};

struct ArchiveState {
  bool open = false;
  int handle = kInvalidFile;  // ArchiveHandle
  ArchiveIndex index;         // ArchiveDirectory and TagTable
};

// What the CD-ROM prompt shows and where it remembers the answer; start-up
// fills it from the settings.
struct CdromPromptTexts {
  std::string caption;
  std::string label;
  std::string registry_key;  // empty: the answer is not remembered
};

// Names the storage commands used last, for the file monitor.
struct FileMonitorNames {
  char exist_file[kNameBuffer] = {};
  char save_reg[kNameBuffer] = {};
  char load_reg[kNameBuffer] = {};
  char save_game[kNameBuffer] = {};
  char load_game[kNameBuffer] = {};
  char lib[kNameBuffer] = {};  // the pattern of _find_first
  char copy_file1[kNameBuffer] = {};
  char copy_file2[kNameBuffer] = {};
  char copy_file_lzss1[kNameBuffer] = {};
  char copy_file_lzss2[kNameBuffer] = {};
  char copy_file_meter1[kNameBuffer] = {};
  char copy_file_meter2[kNameBuffer] = {};
};

struct StorageState {
  std::string game_dir;       // the game directory on the Linux disk (UTF-8 path)
  std::string save_dir;       // where everything the game writes goes (UTF-8 path)
  char game_drive = 'C';      // the drive letter of the game directory (ExeDir)
  std::string drive_dir[26];  // Linux directories of further drive letters (a CD image)
  uint32_t loaded_size = 0;   // LoadedSize

  char cdrom_dir[kNameBuffer] = {};    // CdromDir
  char install_dir[kNameBuffer] = {};  // InstallDir
  char exe_dir[kNameBuffer] = {};      // ExeDir
  CdromPromptTexts cdrom;
  CurrentFile current;
  ArchiveState archive;

  RegistryStore registry;
  std::vector<uint8_t> snapshot;  // SaveSnapshot
  bool has_snapshot = false;
  FileMonitorNames monitor;
  FileLibState file_lib;
  // The current directory (CP932, rooted, without a trailing backslash);
  // empty: the root of the game drive.
  std::string current_dir;

  PluginTable plugins;     // PluginTable
  std::string plugin_dir;  // the player's folder of native plug-ins (UTF-8 path), or empty

  // The file layer: tests put a HeadlessFiles here; otherwise one over the
  // disk is made on first use.
  DiskFileSystem* fs = nullptr;
  std::unique_ptr<DiskFileSystem> owned_fs;
};

// The file layer with the roots of this state.
DiskFileSystem& Files(Engine& e);
// The registry store's file in the writable directory.
std::string RegistryFilePath(const Engine& e);
