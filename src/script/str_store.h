// Strings the engine writes into string variables (names found, lines
// read, paths asked for): always inside the VarTable, cut on a character
// boundary, NUL-terminated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Engine;

// Writes bytes and a NUL at byte `offset` of string variable sv, keeping to
// the table and to `cap` bytes, the NUL included (cap < 0: the table only).
// A cut never splits a double-byte character. False, with nothing written,
// when sv is no string variable, the start lies outside the table or cap
// is 0.
bool StoreStrVar(Engine& e, int64_t sv, int64_t offset, std::string_view bytes, int64_t cap = -1);
// The NUL-terminated string at byte `offset` of string variable sv, up to
// the end of the table; false when the start lies outside.
bool LoadStrVar(Engine& e, int64_t sv, int64_t offset, std::string* out);
// The longest prefix of s, at most n bytes, that ends on a character
// boundary of code page 932.
size_t Cp932Prefix(std::string_view s, size_t n);
