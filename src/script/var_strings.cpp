// String commands on string variables. Each operation comes in up to three
// forms, a template parameter of its handler: X (an inline string, expanded
// in file-name mode), V (a string variable and offset) and R (an inline
// string taken raw). Strings in the table end at their NUL or at the end of
// the table; writes that would leave the table fault before anything is
// written. Sources are moved as by memmove, so a string variable may be
// copied or appended onto itself.
#include <cstdint>
#include <cstring>

#include "runtime/engine.h"
#include "script/cp932_class.h"
#include "script/expand.h"
#include "script/operands.h"
#include "script/var_access.h"

namespace {

enum class Form { kX, kV, kR };

// A string without its NUL.
struct Str {
  const uint8_t* p = nullptr;
  size_t len = 0;
};

// The string at (sv, off) of the table.
bool ReadTableStr(Engine& e, Str* s) {
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  int64_t at = 0;
  if (Faulted(e) || !StrVarBytes(e, sv, off, 0, &at)) return false;
  s->p = TableBytes(e) + at;
  s->len = TableStrLen(e, at);
  return true;
}

// The source operand(s) of form F; an X source is expanded into WorkBuffer.
template <Form F>
bool ReadSource(Engine& e, Str* s) {
  if constexpr (F == Form::kV) {
    return ReadTableStr(e, s);
  } else {
    const char* text = ReadStrOperand(e);
    if (Faulted(e)) return false;
    if constexpr (F == Form::kX) {
      char* buf = e.script.vars.work_buffer;
      ExpandString(e, buf, sizeof e.script.vars.work_buffer, text, kExpandFileName);
      text = buf;
    }
    if (Faulted(e)) return false;
    s->p = reinterpret_cast<const uint8_t*>(text);
    s->len = std::strlen(text);
    return true;
  }
}

// The end of the string in string variable sv, where appending starts.
bool AppendPoint(Engine& e, int32_t sv, int64_t* at) {
  int64_t base = 0;
  if (!StrVarStart(e, sv, &base)) return false;
  *at = base + static_cast<int64_t>(TableStrLen(e, base));
  return true;
}

// Writes `len` bytes of src at `at`, then `pad` NULs, if all of it fits.
bool Write(Engine& e, int64_t at, Str src, size_t len, uint64_t pad) {
  // pad is below 2^32, so the sum cannot overflow.
  if (!TableBytesFit(e, at, static_cast<int64_t>(len + pad))) return false;
  uint8_t* dst = TableBytes(e) + at;
  if (len) std::memmove(dst, src.p, len);
  std::memset(dst + len, 0, static_cast<size_t>(pad));
  return true;
}

// The next character of s from *i (a lead byte takes the byte after it);
// 0 at the end, and for a lead byte with nothing after it.
uint32_t NextChar(Str s, size_t* i, bool mb) {
  if (*i >= s.len) return 0;
  uint32_t c = s.p[(*i)++];
  if (mb && Cp932ByteIs(static_cast<uint8_t>(c), kCcLead)) {
    if (*i >= s.len) return 0;
    c = (c << 8) | s.p[(*i)++];
  }
  return c;
}

// The bytes of the first n characters of s, a dangling lead byte cut;
// *chars gets the number of characters.
size_t MbPrefix(Str s, uint64_t n, uint64_t* chars) {
  size_t i = 0;
  uint64_t k = 0;
  while (k < n) {
    size_t next = i;
    if (NextChar(s, &next, true) == 0) break;
    i = next;
    ++k;
  }
  if (chars) *chars = k;
  return i;
}

uint32_t Fold(uint32_t c, bool mb) {
  if (mb) return Cp932ToLower(c);
  return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
}

// Whether a and b differ within their first n characters (bytes unless mb).
bool Differ(Str a, Str b, uint64_t n, bool mb, bool fold) {
  size_t i = 0, j = 0;
  for (uint64_t k = 0; k < n; ++k) {
    uint32_t ca = NextChar(a, &i, mb);
    uint32_t cb = NextChar(b, &j, mb);
    if (fold) {
      ca = Fold(ca, mb);
      cb = Fold(cb, mb);
    }
    if (ca != cb) return true;
    if (ca == 0) return false;
  }
  return false;
}

constexpr uint64_t kNoLimit = UINT64_MAX;

// --- append ---

// text_cat: sv, source.
template <Form F>
Flow CmdTextCat(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t sv = EvalExpr(e);
  int64_t at = 0;
  if (Faulted(e) || !ReadSource<F>(e, &src) || !AppendPoint(e, sv, &at)) return Flow::kStop;
  return Write(e, at, src, src.len, 1) ? Flow::kNext : Flow::kStop;
}

// text_ncat: sv, source, n; at most n bytes (n unsigned), then a NUL.
template <Form F>
Flow CmdTextNcat(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t sv = EvalExpr(e);
  if (Faulted(e) || !ReadSource<F>(e, &src)) return Flow::kStop;
  const uint32_t n = static_cast<uint32_t>(EvalExpr(e));
  int64_t at = 0;
  if (Faulted(e) || !AppendPoint(e, sv, &at)) return Flow::kStop;
  return Write(e, at, src, src.len < n ? src.len : n, 1) ? Flow::kNext : Flow::kStop;
}

// text_mbncat: sv, source, n; at most n characters, then a NUL.
template <Form F>
Flow CmdTextMbncat(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t sv = EvalExpr(e);
  if (Faulted(e) || !ReadSource<F>(e, &src)) return Flow::kStop;
  const uint32_t n = static_cast<uint32_t>(EvalExpr(e));
  int64_t at = 0;
  if (Faulted(e) || !AppendPoint(e, sv, &at)) return Flow::kStop;
  return Write(e, at, src, MbPrefix(src, n, nullptr), 1) ? Flow::kNext : Flow::kStop;
}

// --- copy ---

// text_copy: sv, off, source; with the NUL.
template <Form F>
Flow CmdTextCopy(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  int64_t at = 0;
  if (Faulted(e) || !ReadSource<F>(e, &src) || !StrVarBytes(e, sv, off, 0, &at)) return Flow::kStop;
  return Write(e, at, src, src.len, 1) ? Flow::kNext : Flow::kStop;
}

// text_ncopy: sv, off, source, n; exactly n bytes, NUL-padded or cut.
template <Form F>
Flow CmdTextNcopy(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  if (Faulted(e) || !ReadSource<F>(e, &src)) return Flow::kStop;
  const uint32_t n = static_cast<uint32_t>(EvalExpr(e));
  int64_t at = 0;
  if (Faulted(e) || !StrVarBytes(e, sv, off, 0, &at)) return Flow::kStop;
  const size_t len = src.len < n ? src.len : n;
  return Write(e, at, src, len, n - len) ? Flow::kNext : Flow::kStop;
}

// text_mbncopy: sv, off, source, n; n characters, the count filled with NULs.
template <Form F>
Flow CmdTextMbncopy(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  if (Faulted(e) || !ReadSource<F>(e, &src)) return Flow::kStop;
  const uint32_t n = static_cast<uint32_t>(EvalExpr(e));
  int64_t at = 0;
  if (Faulted(e) || !StrVarBytes(e, sv, off, 0, &at)) return Flow::kStop;
  uint64_t chars = 0;
  const size_t len = MbPrefix(src, n, &chars);
  return Write(e, at, src, len, n - chars) ? Flow::kNext : Flow::kStop;
}

// --- numbers ---

// Leading white space, an optional sign, decimal digits; wraps on 32 bits.
int32_t ParseDecimal(Str s) {
  size_t i = 0;
  while (i < s.len && Cp932ByteIs(s.p[i], kCcSpace)) ++i;
  bool neg = false;
  if (i < s.len && (s.p[i] == '+' || s.p[i] == '-')) neg = s.p[i++] == '-';
  uint32_t value = 0;
  for (; i < s.len && s.p[i] >= '0' && s.p[i] <= '9'; ++i) value = value * 10u + (s.p[i] - '0');
  return static_cast<int32_t>(neg ? 0u - value : value);
}

// text_to_int: ref v, source.
template <Form F>
Flow CmdTextToInt(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t v = EvalVarRef(e);
  if (Faulted(e) || !ReadSource<F>(e, &src)) return Flow::kStop;
  SetVar(e, v, ParseDecimal(src));
  return Flow::kNext;
}

// int_to_text: sv, off, x, radix. A radix outside 2-36 writes an empty
// string; radix 10 is signed, the others unsigned.
Flow CmdIntToText(Engine& e) {
  StepHeader(e);
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  const int32_t x = EvalExpr(e);
  const int32_t radix = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  uint8_t digits[40];
  size_t n = 0;
  if (radix >= 2 && radix <= 36) {
    const bool neg = radix == 10 && x < 0;
    uint32_t u = neg ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    uint8_t rev[40];
    size_t r = 0;
    do {
      const uint32_t d = u % static_cast<uint32_t>(radix);
      rev[r++] = static_cast<uint8_t>(d < 10 ? '0' + d : 'a' + (d - 10));
      u /= static_cast<uint32_t>(radix);
    } while (u);
    if (neg) digits[n++] = '-';
    while (r) digits[n++] = rev[--r];
  }
  int64_t at = 0;
  if (!StrVarBytes(e, sv, off, 0, &at)) return Flow::kStop;
  return Write(e, at, Str{digits, n}, n, 1) ? Flow::kNext : Flow::kStop;
}

// --- comparisons: v = 1 when the strings differ, 0 when equal ---

// ref v, sv, off, [n], source, [n]: X and R forms read n before the string,
// the V form after its string variable.
template <Form F, bool N, bool Mb, bool Fold>
Flow TextDiffer(Engine& e) {
  StepHeader(e);
  Str a, b;
  const int32_t v = EvalVarRef(e);
  if (Faulted(e) || !ReadTableStr(e, &a)) return Flow::kStop;
  uint64_t n = kNoLimit;
  if (N && F != Form::kV) n = static_cast<uint32_t>(EvalExpr(e));
  if (Faulted(e) || !ReadSource<F>(e, &b)) return Flow::kStop;
  if (N && F == Form::kV) n = static_cast<uint32_t>(EvalExpr(e));
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, Differ(a, b, n, Mb, Fold) ? 1 : 0);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

template <Form F>
Flow CmdTextDiffer(Engine& e) {
  return TextDiffer<F, false, false, false>(e);
}
template <Form F>
Flow CmdTextIdiffer(Engine& e) {
  return TextDiffer<F, false, false, true>(e);
}
template <Form F>
Flow CmdTextNdiffer(Engine& e) {
  return TextDiffer<F, true, false, false>(e);
}
template <Form F>
Flow CmdTextNidiffer(Engine& e) {
  return TextDiffer<F, true, false, true>(e);
}
template <Form F>
Flow CmdTextMbdiffer(Engine& e) {
  return TextDiffer<F, false, true, false>(e);
}
template <Form F>
Flow CmdTextMbidiffer(Engine& e) {
  return TextDiffer<F, false, true, true>(e);
}
template <Form F>
Flow CmdTextMbndiffer(Engine& e) {
  return TextDiffer<F, true, true, false>(e);
}
template <Form F>
Flow CmdTextMbnidiffer(Engine& e) {
  return TextDiffer<F, true, true, true>(e);
}

// --- lengths ---

// text_len / text_mblen: ref v, source; bytes, or characters (a lead byte
// with nothing after it is not counted).
template <Form F, bool Mb>
Flow TextLen(Engine& e) {
  StepHeader(e);
  Str src;
  const int32_t v = EvalVarRef(e);
  if (Faulted(e) || !ReadSource<F>(e, &src)) return Flow::kStop;
  uint64_t chars = src.len;
  if (Mb) MbPrefix(src, kNoLimit, &chars);
  SetVar(e, v, static_cast<int32_t>(chars));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

template <Form F>
Flow CmdTextLen(Engine& e) {
  return TextLen<F, false>(e);
}
template <Form F>
Flow CmdTextMblen(Engine& e) {
  return TextLen<F, true>(e);
}

constexpr Form X = Form::kX;
constexpr Form V = Form::kV;
constexpr Form R = Form::kR;

constexpr CommandBinding kBindings[] = {
    {"text_cat", CmdTextCat<X>},
    {"text_cat_v", CmdTextCat<V>},
    {"text_cat2", CmdTextCat<X>},
    {"text_cat2_v", CmdTextCat<V>},
    {"text_ncat", CmdTextNcat<X>},
    {"text_ncat_v", CmdTextNcat<V>},
    {"text_mbncat", CmdTextMbncat<X>},
    {"text_mbncat_v", CmdTextMbncat<V>},
    {"text_copy", CmdTextCopy<X>},
    {"text_copy_v", CmdTextCopy<V>},
    {"text_copy2", CmdTextCopy<X>},
    {"text_copy2_v", CmdTextCopy<V>},
    {"text_ncopy", CmdTextNcopy<X>},
    {"text_ncopy_v", CmdTextNcopy<V>},
    {"text_mbncopy", CmdTextMbncopy<X>},
    {"text_mbncopy_v", CmdTextMbncopy<V>},
    {"text_to_int", CmdTextToInt<X>},
    {"text_to_int_v", CmdTextToInt<V>},
    {"int_to_text", CmdIntToText},
    {"text_differ", CmdTextDiffer<X>},
    {"text_differ_v", CmdTextDiffer<V>},
    {"text_idiffer", CmdTextIdiffer<X>},
    {"text_idiffer_v", CmdTextIdiffer<V>},
    {"text_ndiffer", CmdTextNdiffer<X>},
    {"text_ndiffer_v", CmdTextNdiffer<V>},
    {"text_nidiffer", CmdTextNidiffer<X>},
    {"text_nidiffer_v", CmdTextNidiffer<V>},
    {"text_mbdiffer", CmdTextMbdiffer<X>},
    {"text_mbdiffer_v", CmdTextMbdiffer<V>},
    {"text_mbidiffer", CmdTextMbidiffer<X>},
    {"text_mbidiffer_v", CmdTextMbidiffer<V>},
    {"text_mbndiffer", CmdTextMbndiffer<X>},
    {"text_mbndiffer_v", CmdTextMbndiffer<V>},
    {"text_mbnidiffer", CmdTextMbnidiffer<X>},
    {"text_mbnidiffer_v", CmdTextMbnidiffer<V>},
    {"text_len", CmdTextLen<X>},
    {"text_len_v", CmdTextLen<V>},
    {"text_mblen", CmdTextMblen<X>},
    {"text_mblen_v", CmdTextMblen<V>},
    {"text_cat_r", CmdTextCat<R>},
    {"text_cat2_r", CmdTextCat<R>},
    {"text_ncat_r", CmdTextNcat<R>},
    {"text_mbncat_r", CmdTextMbncat<R>},
    {"text_copy_r", CmdTextCopy<R>},
    {"text_copy2_r", CmdTextCopy<R>},
    {"text_ncopy_r", CmdTextNcopy<R>},
    {"text_mbncopy_r", CmdTextMbncopy<R>},
    {"text_to_int_r", CmdTextToInt<R>},
    {"text_differ_r", CmdTextDiffer<R>},
    {"text_idiffer_r", CmdTextIdiffer<R>},
    {"text_ndiffer_r", CmdTextNdiffer<R>},
    {"text_nidiffer_r", CmdTextNidiffer<R>},
    {"text_mbdiffer_r", CmdTextMbdiffer<R>},
    {"text_mbidiffer_r", CmdTextMbidiffer<R>},
    {"text_mbndiffer_r", CmdTextMbndiffer<R>},
    {"text_mbnidiffer_r", CmdTextMbnidiffer<R>},
    {"text_len_r", CmdTextLen<R>},
    {"text_mblen_r", CmdTextMblen<R>},
};

}  // namespace

std::span<const CommandBinding> VarStringBindings() { return kBindings; }
