// String expansion: "$" and backquote escapes replaced by values and strings.
#pragma once

#include <cstddef>
#include <cstdint>

struct Engine;

constexpr int kExpandFileName = 0;
constexpr int kExpandMessage = 1;
constexpr int kMaxInsertions = 64;  // inserted strings open at once

// Expands src into dst (cap bytes, NUL included; the result is cut to fit).
// Returns dst.
char* ExpandString(Engine& e, char* dst, size_t cap, const char* src, int mode);

// Reads a number at the cursor: decimal digits, "R" digits (the value of that
// variable) or "VR" digits (the variable named by that variable), prefixes in
// either case. Returns 1 and advances past it, or 0 (the cursor stays after
// any prefix). Reading stops at a NUL or at `end` when it is given.
int ParseNumberRef(Engine& e, const char*& cursor, int32_t* out, const char* end = nullptr);
