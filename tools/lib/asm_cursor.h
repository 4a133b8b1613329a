// A cursor over one line of assembly source: blanks, names, numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct AsmCursor {
  std::string_view text;
  size_t pos = 0;

  void SkipBlanks() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r')) ++pos;
  }
  // End of the line or the start of a comment, after blanks.
  bool AtEnd() {
    SkipBlanks();
    return pos >= text.size() || text[pos] == ';';
  }
  char Peek(size_t ahead = 0) const { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
  bool Eat(char c) {
    SkipBlanks();
    if (Peek() != c) return false;
    ++pos;
    return true;
  }
  bool EatWord(std::string_view w) {
    SkipBlanks();
    if (text.substr(pos, w.size()) != w) return false;
    pos += w.size();
    return true;
  }
  // What comes next, for error messages.
  std::string Near() {
    SkipBlanks();
    if (AtEnd()) return "end of line";
    std::string s(text.substr(pos, 16));
    return "'" + s + "'";
  }
};

constexpr bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A name: letters, digits, '_' and '.' (LIB.NAME), not starting with a digit.
inline bool ReadName(AsmCursor& c, std::string_view* out) {
  c.SkipBlanks();
  if (!IsNameStart(c.Peek())) return false;
  size_t start = c.pos;
  while (IsNameChar(c.Peek())) ++c.pos;
  *out = c.text.substr(start, c.pos - start);
  return true;
}

// An unsigned decimal or 0x number up to 0xFFFFFFFF (the sign is the caller's).
inline bool ReadUnsigned(AsmCursor& c, uint64_t* out, std::string* err) {
  c.SkipBlanks();
  if (!IsDigit(c.Peek())) return false;
  uint64_t v = 0;
  int base = 10;
  if (c.Peek() == '0' && (c.Peek(1) == 'x' || c.Peek(1) == 'X')) {
    base = 16;
    c.pos += 2;
  }
  size_t digits = 0;
  for (;; ++c.pos, ++digits) {
    char ch = c.Peek();
    int d;
    if (IsDigit(ch))
      d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      break;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    if (v > 0xFFFFFFFFull) {
      *err = "number too large for 32 bits";
      return false;
    }
  }
  if (digits == 0 || IsNameChar(c.Peek())) {
    *err = "malformed number";
    return false;
  }
  *out = v;
  return true;
}

// A signed 32-bit literal: an optional '-' directly before the digits.
// Returns 0 when no number is there, -1 on a malformed one, 1 when read.
inline int ReadSigned(AsmCursor& c, uint32_t* out, std::string* err) {
  c.SkipBlanks();
  bool neg = c.Peek() == '-' && IsDigit(c.Peek(1));
  if (!neg && !IsDigit(c.Peek())) return 0;
  if (neg) ++c.pos;
  uint64_t v = 0;
  if (!ReadUnsigned(c, &v, err)) return -1;
  if (neg && v > 0x80000000ull) {
    *err = "number too small for 32 bits";
    return -1;
  }
  *out = neg ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  return 1;
}
