// Whole-file reads and safe whole-file writes for the tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a regular file; false with `why` on any failure.
bool ReadHostFile(const std::string& path, std::vector<uint8_t>* out, std::string* why);

// Writes through a temporary file beside the target and renames it, so an
// existing file is replaced whole or not at all.
// The new file gets `mode`.
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& data, std::string* why, unsigned mode = 0644);
