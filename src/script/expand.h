// String expansion: "$" and backquote escapes replaced by values and strings.
#pragma once

#include <cstddef>

struct Engine;

constexpr int kExpandFileName = 0;
constexpr int kExpandMessage = 1;

// Expands src into dst (cap bytes, NUL included; the result is cut to fit).
// Returns dst.
char* ExpandString(Engine& e, char* dst, size_t cap, const char* src, int mode);
