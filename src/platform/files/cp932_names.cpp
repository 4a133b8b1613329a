/*
 * Scans names from the front, because only a forward walk can tell a lead byte from a trail byte;
 * a double-byte character is stepped over as one unit.
 */
#include "platform/files/cp932_names.h"

#include "platform/text_codec.h"

size_t FindLastBackslash(std::string_view s) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lead byte that ends the string has no trail byte and is taken as a single character.
    if (IsCp932Lead(s[i]) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == '\\') found = i;
  }
  return found;
}

bool HasBackslash(std::string_view s) { return FindLastBackslash(s) != std::string_view::npos; }

bool EndsInBackslash(std::string_view s) { return !s.empty() && FindLastBackslash(s) == s.size() - 1; }

namespace {
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool Cp932EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsCp932Lead(a[i]) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}
