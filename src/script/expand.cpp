#include "script/expand.h"

#include <cstdint>

#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/variables.h"

namespace {

// Source bytes one expansion may step over: far beyond any real text, and a
// bound on strings that insert each other without producing anything.
constexpr uint32_t kMaxExpandSteps = 1u << 20;

// A string being read: NUL-terminated, and never past `end` when it is set
// (a string variable may run to the end of the table without a NUL).
struct Source {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t At(size_t i) const { return end && p + i >= end ? 0 : p[i]; }
};

struct Output {
  uint8_t* dst;
  size_t limit;  // bytes that may be written before the NUL
  size_t len = 0;
  bool full = false;
  void Put(uint8_t c) {
    if (len < limit)
      dst[len++] = c;
    else
      full = true;
  }
  // A double-byte character is written whole or not at all.
  void Put2(uint8_t a, uint8_t b) {
    if (limit - len >= 2) {
      dst[len++] = a;
      dst[len++] = b;
    } else {
      full = true;
    }
  }
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
uint8_t Lower(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

bool Inside(const void* p, const void* first, size_t n) {
  auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(first);
  return a >= b && a - b < n;
}

// The end of the memory a string handed to us lies in, when we know it.
const uint8_t* KnownEnd(Engine& e, const void* s) {
  VarState& v = e.script.vars;
  size_t table_bytes = static_cast<size_t>(VarByteCount(v));
  if (table_bytes && Inside(s, VarBytes(v), table_bytes)) return VarBytes(v) + table_bytes;
  const ExecState& x = e.script.exec;
  if (x.base && Inside(s, x.base, x.size)) return x.base + x.size;
  return nullptr;
}

int Parse(Engine& e, Source& s, int32_t* out) {
  uint8_t c = s.At(0);
  if (IsCp932Lead(c)) return 0;
  int deref = 0;
  if (Lower(c) == 'v' && Lower(s.At(1)) == 'r') {
    deref = 2;
    s.p += 2;
  } else if (Lower(c) == 'r') {
    deref = 1;
    s.p += 1;
  }
  if (!IsDigit(s.At(0))) return 0;
  uint32_t n = 0;  // long runs of digits wrap
  while (IsDigit(s.At(0))) {
    n = n * 10u + static_cast<uint32_t>(s.At(0) - '0');
    ++s.p;
  }
  int32_t value = static_cast<int32_t>(n);
  if (deref >= 1) value = GetVar(e, n);
  if (deref == 2) value = GetVar(e, value);
  if (e.script.exec.fault) return 0;
  *out = value;
  return 1;
}

void PutDecimal(Output& o, int32_t v, bool hash_before_minus) {
  uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  if (v < 0) {
    if (hash_before_minus) o.Put('#');
    o.Put('-');
  }
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag);
  while (n) o.Put(static_cast<uint8_t>(digits[--n]));
}

void PutFullWidth(Output& o, int32_t v) {
  uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  if (v < 0) o.Put2(0x81, 0x5C);
  uint8_t digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<uint8_t>(mag % 10);
    mag /= 10;
  } while (mag);
  while (n) o.Put2(0x82, static_cast<uint8_t>(0x4F + digits[--n]));
}

void PutChar(Output& o, int32_t v) {
  uint8_t lo = static_cast<uint8_t>(v);
  if (IsCp932Lead(lo))
    o.Put2(lo, static_cast<uint8_t>(v >> 8));
  else
    o.Put(lo);
}

}  // namespace

int ParseNumberRef(Engine& e, const char*& cursor, int32_t* out, const char* end) {
  Source s{reinterpret_cast<const uint8_t*>(cursor), reinterpret_cast<const uint8_t*>(end)};
  if (!s.end) s.end = KnownEnd(e, cursor);
  int ok = Parse(e, s, out);
  cursor = reinterpret_cast<const char*>(s.p);
  return ok;
}

char* ExpandString(Engine& e, char* dst, size_t cap, const char* src, int mode) {
  if (!dst || cap == 0) return dst;
  Output o{reinterpret_cast<uint8_t*>(dst), cap - 1};
  if (!src) src = "";
  Source stack[kMaxInsertions + 1];
  int depth = 0;
  stack[0] = {reinterpret_cast<const uint8_t*>(src), KnownEnd(e, src)};
  const bool message = mode == kExpandMessage;
  uint32_t steps = 0;

  // Opens string variable sv at byte `offset` as the current source.
  auto insert = [&](int32_t sv, int32_t offset) -> bool {
    int64_t at = StringVarByte(e.script.vars, sv, offset);
    if (at < 0) {
      ScriptFault(e, "文字列変数の指定が範囲外です");
      return false;
    }
    if (depth >= kMaxInsertions) {
      ScriptFault(e, "文字列の挿入が 64 重を越えました");
      return false;
    }
    VarState& v = e.script.vars;
    stack[++depth] = {VarBytes(v) + at, VarBytes(v) + VarByteCount(v)};
    return true;
  };

  while (!o.full) {
    if (++steps > kMaxExpandSteps) {
      ScriptFault(e, "文字列の展開が終わりません");
      break;
    }
    Source& s = stack[depth];
    uint8_t c = s.At(0);
    if (c == 0) {
      if (depth == 0) break;
      --depth;
      continue;
    }
    if (IsCp932Lead(c)) {
      uint8_t d = s.At(1);
      if (d == 0) {
        o.Put(c);
        s.p += 1;
      } else {
        o.Put2(c, d);
        s.p += 2;
      }
      continue;
    }
    if (c == '`') {
      s.p += 1;
      int32_t n;
      if (Parse(e, s, &n) && !insert(n, 0)) break;
      if (e.script.exec.fault) break;
      continue;
    }
    if (c != '$') {
      o.Put(c);
      s.p += 1;
      continue;
    }
    uint8_t letter = Lower(s.At(1));
    switch (letter) {
      case '.':
      case '?':
        if (message) {
          o.Put('$');
          o.Put(letter);
        } else if (letter == '?') {
          o.Put('?');
        }
        s.p += 2;
        continue;
      case 'a':
      case 'n':
      case 'd':
      case 's':
      case 'p':
        break;
      default:  // a "$" of its own; what follows is read normally
        o.Put('$');
        s.p += 1;
        continue;
    }
    s.p += 2;
    int32_t n;
    if (!Parse(e, s, &n)) {
      if (e.script.exec.fault) break;
      continue;
    }
    if (letter == 'a') {
      PutDecimal(o, n, message);
    } else if (letter == 'n') {
      PutFullWidth(o, n);
    } else if (letter == 'd') {
      PutChar(o, n);
    } else if (letter == 's') {
      if (!insert(n, 0)) break;
    } else {  // 'p': string variable n from byte offset [.offset]
      int32_t offset = 0;
      if (s.At(0) == '.') {
        s.p += 1;
        if (!Parse(e, s, &offset)) {
          if (e.script.exec.fault) break;
          continue;
        }
      }
      if (!insert(n, offset)) break;
    }
  }
  o.dst[o.len] = 0;
  return dst;
}
