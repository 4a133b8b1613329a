// Double-byte aware scans of code page 932 names: a trail byte of value 0x5C
// is part of its character, never a backslash.
#pragma once

#include <cstddef>
#include <string_view>

// Every name and path buffer of the game's conventions holds 260 bytes, its
// NUL included: file names, script names, directories, the longer settings.
constexpr int kNameBuffer = 260;

// Position of the last backslash that is not a trail byte, or npos.
size_t FindLastBackslash(std::string_view s);
// Whether the name holds a backslash that is not a trail byte.
bool HasBackslash(std::string_view s);
// Whether the string ends in a backslash that is not a trail byte.
bool EndsInBackslash(std::string_view s);
// Equality that ignores the case of ASCII letters; a double-byte character
// compares as one unit, its trail byte exactly.
bool Cp932EqualNoCase(std::string_view a, std::string_view b);
