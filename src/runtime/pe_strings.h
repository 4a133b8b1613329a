// The string table of a 32-bit Windows executable, read from its resources:
// the game's own settings when a directory is copied from an install.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// String-table entries by number (UTF-16 code units as read).
using PeStringTable = std::map<uint32_t, std::u16string>;

// Reads the RT_STRING resources of the PE image `data` (size bytes). Every
// offset is checked against the image; a damaged file gives false with `why`
// set, never a read outside the image. An image without string resources is
// a success with an empty table.
bool ReadPeStringTable(const uint8_t* data, size_t size, PeStringTable* out, std::string* why);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& s);
