#include "platform/files/sandbox_path.h"

#include <stdlib.h>

#include <memory>

#include "platform/text_codec.h"

namespace {

// realpath of the path, or of its nearest existing ancestor with the rest
// appended (no symbolic link can lie in the part that does not exist).
std::string RealOrAncestor(std::string path) {
  std::string tail;
  for (;;) {
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (real) {
      std::string r = real.get();
      if (r == "/") return tail.empty() ? r : tail;
      return r + tail;
    }
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    std::string last = path.substr(slash);
    // A ".." in the missing part could climb: refuse what cannot be judged.
    if (last == "/.." || last == "/.") return {};
    tail = last + tail;
    path.resize(slash);
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// One character of a CP932 string at i: its length (1 or 2).
size_t CharLen(std::string_view s, size_t i) { return IsCp932Lead(s[i]) && i + 1 < s.size() ? 2 : 1; }

bool Match(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0;
  size_t star_p = std::string_view::npos, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star_p = ++pi;
      star_n = ni;
      continue;
    }
    if (pi < p.size()) {
      size_t pl = CharLen(p, pi), nl = CharLen(n, ni);
      bool same = p[pi] == '?' ? true
                  : pl == nl   ? (pl == 1 ? Upper(p[pi]) == Upper(n[ni]) : p.substr(pi, 2) == n.substr(ni, 2))
                               : false;
      if (same) {
        pi += p[pi] == '?' ? 1 : pl;
        ni += nl;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    // The star takes one more character.
    star_n += CharLen(n, star_n);
    ni = star_n;
    pi = star_p;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace

bool StaysInside(const std::string& root, const std::string& path) {
  std::unique_ptr<char, decltype(&free)> real_root(realpath(root.c_str(), nullptr), &free);
  if (!real_root) return false;
  std::string r = real_root.get();
  std::string p = RealOrAncestor(path);
  if (p.empty()) return false;
  if (r == "/") return true;
  return p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

bool HasWildcard(std::string_view name) {
  for (size_t i = 0; i < name.size(); i += CharLen(name, i))
    if (name[i] == '*' || name[i] == '?') return true;
  return false;
}

bool DosWildcardMatch(std::string_view pattern, std::string_view name) {
  if (Match(pattern, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  std::string dotted(name);
  dotted += '.';
  return Match(pattern, dotted);
}
