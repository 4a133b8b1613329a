/*
 * Copies strings into and out of the byte view of the variable table. StoreStrVar limits the text
 * to the room left and lets Cp932Prefix choose the cut; LoadStrVar stops at a NUL or the table's
 * end.
 */
#include "script/str_store.h"

#include <cstring>

#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/variables.h"

size_t Cp932Prefix(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size()) {
    size_t len = IsCp932Lead(s[i]) && i + 1 < s.size() ? 2 : 1;
    if (i + len > n) break;
    i += len;
  }
  return i;
}

bool StoreStrVar(Engine& e, int64_t sv, int64_t offset, std::string_view bytes, int64_t cap) {
  VarState& v = e.script.vars;
  int64_t at = StringVarByte(v, sv, offset);
  if (at < 0 || cap == 0) return false;
  int64_t room = VarByteCount(v) - at;  // the NUL included
  if (cap > 0 && cap < room) room = cap;
  // One byte is held back for the NUL: with cap 4 and two double-byte characters, 3 bytes remain,
  // so one character is kept and the NUL lands at dst[2].
  size_t n = Cp932Prefix(bytes, static_cast<size_t>(room - 1));
  uint8_t* dst = VarBytes(v) + at;
  if (n) std::memcpy(dst, bytes.data(), n);
  dst[n] = 0;
  return true;
}

bool LoadStrVar(Engine& e, int64_t sv, int64_t offset, std::string* out) {
  VarState& v = e.script.vars;
  int64_t at = StringVarByte(v, sv, offset);
  out->clear();
  if (at < 0) return false;
  const uint8_t* p = VarBytes(v);
  for (int64_t i = at, n = VarByteCount(v); i < n && p[i]; ++i) out->push_back(static_cast<char>(p[i]));
  return true;
}
