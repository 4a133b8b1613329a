// The LZSS packer: writes a member that the engine's decoder restores exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> LzssPack(const uint8_t* data, size_t size);
