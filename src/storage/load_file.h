// Loading whole files by name: disk first (the data directories), then the
// archive; LZSS-decoded as the mode asks.
#pragma once

#include <cstdint>
#include <vector>

struct Engine;

// Mode 0: always decode (the data must be an LZSS member); mode 1: decode
// when the first word is the stored length minus 8; mode 2: never decode.
// Returns 1 with `slot` holding the data and LoadedSize set, or 0 after the
// failure has been reported (Retry/Cancel boxes).
int LoadFile(Engine& e, const char* name, std::vector<uint8_t>& slot, int mode);
