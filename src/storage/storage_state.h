// State of the storage subsystem.
#pragma once

#include <cstdint>
#include <string>

struct StorageState {
  std::string game_dir;  // the game directory on the Linux disk (UTF-8 path)
  std::string save_dir;  // where everything the game writes goes (UTF-8 path)
  uint32_t loaded_size = 0;  // LoadedSize
};
