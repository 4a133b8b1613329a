// The sandbox of the file layer: what a game name may reach on the Linux
// disk. A game reads below its game directory (and the drives mapped for
// it) and writes only below its writable directory; these checks hold that
// line against "..", long names and symbolic links that point out.
#pragma once

#include <string>
#include <string_view>

// Longest component a name may have; Windows allows 255 characters.
constexpr size_t kMaxNameComponent = 255;

// Whether `path` lies inside `root` once symbolic links are resolved. A
// path that does not exist yet is judged by its nearest existing ancestor,
// so a file about to be created counts where it would land.
bool StaysInside(const std::string& root, const std::string& path);

// DOS wildcards of FindFirstFile: '*' any run of characters, '?' one
// character (a double-byte character is one); ASCII letters match without
// regard to case. A name without a dot also matches as if it ended in one,
// so "*.*" finds every name and "*." the names without an extension.
bool DosWildcardMatch(std::string_view pattern, std::string_view name);
// Whether a name holds '*' or '?' outside double-byte characters.
bool HasWildcard(std::string_view name);
