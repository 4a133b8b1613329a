// State of the storage subsystem.
#pragma once

#include <cstdint>

struct StorageState {
  uint32_t loaded_size = 0;  // LoadedSize
};
