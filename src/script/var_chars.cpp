// Character class tests of code page 932: ref v, then the character as an
// expression (ch form) or as the byte(s) at (sv, off) (sv form); v = 1 when it
// belongs to the class. Each test reads its character once.
#include <cstdint>

#include "runtime/engine.h"
#include "script/cp932_class.h"
#include "script/operands.h"
#include "script/var_access.h"

namespace {

// The byte at (sv, off).
bool ReadStrVarByte(Engine& e, uint8_t* b) {
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  int64_t at = 0;
  // On failure *b is left as it was, so callers must stop without using it.
  if (Faulted(e) || !StrVarBytes(e, sv, off, 1, &at)) return false;
  *b = TableBytes(e)[at];
  return true;
}

// The character at (sv, off) as a code with the lead byte high: a lead byte
// with a byte after it is read with that byte, anything else alone.
bool ReadStrVarChar(Engine& e, uint32_t* c) {
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  int64_t at = 0;
  // Only the first byte is asked for here, so a single-byte character at the very end of the table
  // can still be read; the second byte has its own bounds test below.
  if (Faulted(e) || !StrVarBytes(e, sv, off, 1, &at)) return false;
  const uint8_t* p = TableBytes(e) + at;
  *c = p[0];
  // The bounds test must stand before p[1] is read. Bytes 82 A0 give 0x82A0, while 82 before a NUL
  // gives 0x82 alone. The second byte is not checked for the trail class, so 82 20 gives 0x8220
  // and the class test has to judge that code.
  if (Cp932ByteIs(p[0], kCcLead) && at + 1 < TableByteCount(e) && p[1] != 0) *c = (p[0] << 8) | p[1];
  return true;
}

Flow Store(Engine& e, int32_t v, bool yes) {
  // Storing can itself fault, for which the command stops instead of going on to the next one.
  SetVar(e, v, yes ? 1 : 0);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// A single-byte class test on the low 8 bits of an expression.
template <uint16_t M>
Flow ByteTest(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  // The cast drops the upper bits before the test, so 0x141 is tested as 0x41 and -1 as 0xFF.
  const uint8_t b = static_cast<uint8_t>(EvalExpr(e));
  if (Faulted(e)) return Flow::kStop;
  // M may join several class bits, as the kMb masks below do.
  return Store(e, v, Cp932ByteIs(b, M));
}

// The same test on the byte at (sv, off).
template <uint16_t M>
Flow ByteTestV(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  uint8_t b = 0;
  // The fault check stands before the read so that a bad variable reference stops the command
  // before sv and off are evaluated.
  if (Faulted(e) || !ReadStrVarByte(e, &b)) return Flow::kStop;
  return Store(e, v, Cp932ByteIs(b, M));
}

// A double-byte test on the low 16 bits of an expression.
template <bool (*F)(uint32_t)>
Flow CharTest(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  // Bits above 16 are ignored: 0x182A0 is tested as 0x82A0. A single-byte character is passed as
  // its plain value, with a high byte of 0.
  const uint32_t c = static_cast<uint32_t>(EvalExpr(e)) & 0xffff;
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, F(c));
}

// The same test on the character at (sv, off).
template <bool (*F)(uint32_t)>
Flow CharTestV(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  uint32_t c = 0;
  // No mask is needed here, as a code built from at most two bytes cannot exceed 0xFFFF.
  if (Faulted(e) || !ReadStrVarChar(e, &c)) return Flow::kStop;
  return Store(e, v, F(c));
}

// Every sv form of the ASCII tests shares this one handler, which only asks
// whether the byte is not 0 (kept as the scripts know it).
Flow CmdIsNonzeroV(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  uint8_t b = 0;
  if (Faulted(e) || !ReadStrVarByte(e, &b)) return Flow::kStop;
  return Store(e, v, b != 0);
}

// The underscore is compared apart from the class mask. This test and the next differ only in that
// mask, kCcAlnum here and kCcAlpha there.
bool IsCsym(uint32_t c) { return Cp932ByteIs(static_cast<uint8_t>(c), kCcAlnum) || (c & 0xff) == '_'; }
bool IsCsymf(uint32_t c) { return Cp932ByteIs(static_cast<uint8_t>(c), kCcAlpha) || (c & 0xff) == '_'; }
// Only bit 7 counts, so 0 and 0x7F pass and 0x80 does not.
bool IsAscii(uint32_t c) { return (c & 0x80) == 0; }

// Serves the tests that a single class mask cannot express: F gets the low byte, 0-255, and
// decides by itself. Otherwise the steps are those of ByteTest.
template <bool (*F)(uint32_t)>
Flow LowByteTest(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const uint32_t c = static_cast<uint8_t>(EvalExpr(e));
  if (Faulted(e)) return Flow::kStop;
  return Store(e, v, F(c));
}

// Byte type of ch after a byte of type t: 1 lead, 0 single printable,
// 2 trail (after a lead), -1 anything else.
int32_t ByteType(int32_t t, uint8_t ch) {
  // The previous type has to be looked at first, because lead and trail ranges overlap in this
  // code page: 0x82 is a trail after a lead byte but a lead anywhere else. Any t other than 1
  // means "not after a lead", so a script can feed each result back in as the next t. Starting
  // from 0, the bytes 82 A0 41 give 1, 2, 0.
  if (t == 1) return Cp932ByteIs(ch, kCcTrail) ? 2 : -1;
  if (Cp932ByteIs(ch, kCcLead)) return 1;
  // Reached only for bytes that are not leads. Control bytes such as 0x0A fall through to -1.
  if (Cp932ByteIs(ch, kCcPrint | kCcKana | kCcKanaPunct)) return 0;
  return -1;
}

// These one-line functions give each instance of the shared templates a plain name for the table
// below; the class mask or test is the only thing that varies.
Flow CmdIsAlnum(Engine& e) { return ByteTest<kCcAlnum>(e); }
Flow CmdIsAlpha(Engine& e) { return ByteTest<kCcAlpha>(e); }
Flow CmdIsAscii(Engine& e) { return LowByteTest<IsAscii>(e); }
Flow CmdIsCntrl(Engine& e) { return ByteTest<kCcCntrl>(e); }
Flow CmdIsCsym(Engine& e) { return LowByteTest<IsCsym>(e); }
Flow CmdIsCsymf(Engine& e) { return LowByteTest<IsCsymf>(e); }
Flow CmdIsDigit(Engine& e) { return ByteTest<kCcDigit>(e); }
Flow CmdIsPrint(Engine& e) { return ByteTest<kCcPrint>(e); }
Flow CmdIsGraph(Engine& e) { return ByteTest<kCcGraph>(e); }
Flow CmdIsPunct(Engine& e) { return ByteTest<kCcPunct>(e); }
Flow CmdIsSpace(Engine& e) { return ByteTest<kCcSpace>(e); }
Flow CmdIsLower(Engine& e) { return ByteTest<kCcLower>(e); }
Flow CmdIsUpper(Engine& e) { return ByteTest<kCcUpper>(e); }
Flow CmdIsXdigit(Engine& e) { return ByteTest<kCcXdigit>(e); }

// Kana letters and kana punctuation are separate bits. The alnum and alpha masks add only the
// first, the punct mask only the second, and the graph, print and kana masks both.
constexpr uint16_t kMbAlnum = kCcAlnum | kCcKana;
constexpr uint16_t kMbAlpha = kCcAlpha | kCcKana;
constexpr uint16_t kMbGraph = kCcGraph | kCcKana | kCcKanaPunct;
constexpr uint16_t kMbKana = kCcKana | kCcKanaPunct;
constexpr uint16_t kMbPunct = kCcPunct | kCcKanaPunct;
// ByteType spells out this same combination for its result 0, so a change to one of them makes
// mb_byte_type and is_mbprint disagree.
constexpr uint16_t kMbPrint = kCcPrint | kCcKana | kCcKanaPunct;

Flow CmdIsMbalnum(Engine& e) { return ByteTest<kMbAlnum>(e); }
Flow CmdIsMbalnumV(Engine& e) { return ByteTestV<kMbAlnum>(e); }
Flow CmdIsMbalpha(Engine& e) { return ByteTest<kMbAlpha>(e); }
Flow CmdIsMbalphaV(Engine& e) { return ByteTestV<kMbAlpha>(e); }
Flow CmdIsMbgraph(Engine& e) { return ByteTest<kMbGraph>(e); }
Flow CmdIsMbgraphV(Engine& e) { return ByteTestV<kMbGraph>(e); }
Flow CmdIsMbkana(Engine& e) { return ByteTest<kMbKana>(e); }
Flow CmdIsMbkanaV(Engine& e) { return ByteTestV<kMbKana>(e); }
// Narrower than is_mbkana: this tests kCcKana alone and leaves out kana punctuation.
Flow CmdIsMbkalnum(Engine& e) { return ByteTest<kCcKana>(e); }
Flow CmdIsMbkalnumV(Engine& e) { return ByteTestV<kCcKana>(e); }
Flow CmdIsMbkpunct(Engine& e) { return ByteTest<kCcKanaPunct>(e); }
Flow CmdIsMbkpunctV(Engine& e) { return ByteTestV<kCcKanaPunct>(e); }
Flow CmdIsMblead(Engine& e) { return ByteTest<kCcLead>(e); }
Flow CmdIsMbleadV(Engine& e) { return ByteTestV<kCcLead>(e); }
Flow CmdIsMbpunct(Engine& e) { return ByteTest<kMbPunct>(e); }
Flow CmdIsMbpunctV(Engine& e) { return ByteTestV<kMbPunct>(e); }
Flow CmdIsMbprint(Engine& e) { return ByteTest<kMbPrint>(e); }
Flow CmdIsMbprintV(Engine& e) { return ByteTestV<kMbPrint>(e); }
// This looks at the byte by itself. The trail range includes ASCII letters such as 0x41, so a 1
// does not show that the byte really follows a lead; mb_byte_type takes that context as an
// operand.
Flow CmdIsMbtrail(Engine& e) { return ByteTest<kCcTrail>(e); }
Flow CmdIsMbtrailV(Engine& e) { return ByteTestV<kCcTrail>(e); }

// Both forms of a test name the same predicate, so they can differ only in how the character is
// obtained. The ch form passes on whatever number it is given, even 0x8200, whereas the sv form
// never pairs a lead byte with a 0.
Flow CmdIsMbcalpha(Engine& e) { return CharTest<Cp932IsAlpha>(e); }
Flow CmdIsMbcalphaV(Engine& e) { return CharTestV<Cp932IsAlpha>(e); }
Flow CmdIsMbcdigit(Engine& e) { return CharTest<Cp932IsDigit>(e); }
Flow CmdIsMbcdigitV(Engine& e) { return CharTestV<Cp932IsDigit>(e); }
Flow CmdIsMbchira(Engine& e) { return CharTest<Cp932IsHira>(e); }
Flow CmdIsMbchiraV(Engine& e) { return CharTestV<Cp932IsHira>(e); }
Flow CmdIsMbckata(Engine& e) { return CharTest<Cp932IsKata>(e); }
Flow CmdIsMbckataV(Engine& e) { return CharTestV<Cp932IsKata>(e); }
Flow CmdIsMbcl0(Engine& e) { return CharTest<Cp932IsNonKanji>(e); }
Flow CmdIsMbcl0V(Engine& e) { return CharTestV<Cp932IsNonKanji>(e); }
Flow CmdIsMbcl1(Engine& e) { return CharTest<Cp932IsKanji1>(e); }
Flow CmdIsMbcl1V(Engine& e) { return CharTestV<Cp932IsKanji1>(e); }
Flow CmdIsMbcl2(Engine& e) { return CharTest<Cp932IsKanji2>(e); }
Flow CmdIsMbcl2V(Engine& e) { return CharTestV<Cp932IsKanji2>(e); }
Flow CmdIsMbclower(Engine& e) { return CharTest<Cp932IsLower>(e); }
Flow CmdIsMbclowerV(Engine& e) { return CharTestV<Cp932IsLower>(e); }
Flow CmdIsMbclegal(Engine& e) { return CharTest<Cp932IsLegal>(e); }
Flow CmdIsMbclegalV(Engine& e) { return CharTestV<Cp932IsLegal>(e); }
Flow CmdIsMbcprint(Engine& e) { return CharTest<Cp932IsPrint>(e); }
Flow CmdIsMbcprintV(Engine& e) { return CharTestV<Cp932IsPrint>(e); }
Flow CmdIsMbcspace(Engine& e) { return CharTest<Cp932IsSpace>(e); }
Flow CmdIsMbcspaceV(Engine& e) { return CharTestV<Cp932IsSpace>(e); }
Flow CmdIsMbcsymbol(Engine& e) { return CharTest<Cp932IsSymbol>(e); }
Flow CmdIsMbcsymbolV(Engine& e) { return CharTestV<Cp932IsSymbol>(e); }
Flow CmdIsMbcupper(Engine& e) { return CharTest<Cp932IsUpper>(e); }
Flow CmdIsMbcupperV(Engine& e) { return CharTestV<Cp932IsUpper>(e); }

// mb_byte_type: ref v, expr t, expr ch.
Flow CmdMbByteType(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const int32_t t = EvalExpr(e);
  // Only ch is cut to 8 bits; t is compared whole, so 257 does not count as 1.
  const uint8_t ch = static_cast<uint8_t>(EvalExpr(e));
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, ByteType(t, ch));
  return Flow::kNext;
}

// mb_byte_type_v: ref v, sv, off, expr t.
Flow CmdMbByteTypeV(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  uint8_t ch = 0;
  if (Faulted(e) || !ReadStrVarByte(e, &ch)) return Flow::kStop;
  // In this form t follows sv and off, so it can be evaluated only after the byte has been read.
  const int32_t t = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, v, ByteType(t, ch));
  return Flow::kNext;
}

// mb_char_bytes_v: ref v, sv, off, expr n; the bytes of the first n
// characters. A lead byte just before the NUL (or the end of the table) is
// not counted.
Flow CmdMbCharBytesV(Engine& e) {
  StepHeader(e);
  const int32_t v = EvalVarRef(e);
  const int32_t sv = EvalExpr(e);
  const int32_t off = EvalExpr(e);
  // Taken as unsigned, so -1 becomes 4294967295 and in practice measures the whole string.
  const uint32_t n = static_cast<uint32_t>(EvalExpr(e));
  int64_t at = 0;
  // The length is not known yet, so only the start is checked, with a size of 0. Bytes are read
  // later only below len.
  if (Faulted(e) || !StrVarBytes(e, sv, off, 0, &at)) return Flow::kStop;
  const uint8_t* p = TableBytes(e) + at;
  const size_t len = TableStrLen(e, at);
  size_t i = 0;
  // Stops at n characters or at the end of the string, whichever comes first. For 41 82 A0 42, n =
  // 2 gives 3 bytes and n = 9 gives 4.
  for (uint32_t k = 0; k < n && i < len; ++k) {
    if (Cp932ByteIs(p[i], kCcLead)) {
      // len excludes the NUL, so this one test covers both a NUL and the end of the table after a
      // lead byte. For 41 82 the result stays 1.
      if (i + 1 >= len) break;
      // The second byte is taken without a trail test, as in ReadStrVarChar.
      i += 2;
    } else {
      i += 1;
    }
  }
  // The count is relative to off, so off plus the result is the offset just behind the counted
  // characters.
  SetVar(e, v, static_cast<int32_t>(i));
  return Flow::kNext;
}

// The _v rows of the ASCII tests all point to CmdIsNonzeroV, so is_digit_v gives 1 for the byte
// 'x' and 0 only for a NUL. The _v rows of the is_mb names run their real class tests. Giving an
// ASCII row its own handler would change what existing scripts get.
constexpr CommandBinding kBindings[] = {
    {"is_alnum", CmdIsAlnum},
    {"is_alpha", CmdIsAlpha},
    {"is_ascii", CmdIsAscii},
    {"is_cntrl", CmdIsCntrl},
    {"is_csym", CmdIsCsym},
    {"is_csymf", CmdIsCsymf},
    {"is_digit", CmdIsDigit},
    {"is_print", CmdIsPrint},
    {"is_graph", CmdIsGraph},
    {"is_punct", CmdIsPunct},
    {"is_space", CmdIsSpace},
    {"is_lower", CmdIsLower},
    {"is_upper", CmdIsUpper},
    {"is_xdigit", CmdIsXdigit},
    {"is_nonzero_v", CmdIsNonzeroV},
    {"is_alpha_v", CmdIsNonzeroV},
    {"is_ascii_v", CmdIsNonzeroV},
    {"is_cntrl_v", CmdIsNonzeroV},
    {"is_csym_v", CmdIsNonzeroV},
    {"is_csymf_v", CmdIsNonzeroV},
    {"is_digit_v", CmdIsNonzeroV},
    {"is_print_v", CmdIsNonzeroV},
    {"is_graph_v", CmdIsNonzeroV},
    {"is_punct_v", CmdIsNonzeroV},
    {"is_space_v", CmdIsNonzeroV},
    {"is_lower_v", CmdIsNonzeroV},
    {"is_upper_v", CmdIsNonzeroV},
    {"is_xdigit_v", CmdIsNonzeroV},
    {"is_mbalnum", CmdIsMbalnum},
    {"is_mbalnum_v", CmdIsMbalnumV},
    {"is_mbalpha", CmdIsMbalpha},
    {"is_mbalpha_v", CmdIsMbalphaV},
    {"is_mbgraph", CmdIsMbgraph},
    {"is_mbgraph_v", CmdIsMbgraphV},
    {"is_mbkana", CmdIsMbkana},
    {"is_mbkana_v", CmdIsMbkanaV},
    {"is_mbkalnum", CmdIsMbkalnum},
    {"is_mbkalnum_v", CmdIsMbkalnumV},
    {"is_mbkpunct", CmdIsMbkpunct},
    {"is_mbkpunct_v", CmdIsMbkpunctV},
    {"is_mblead", CmdIsMblead},
    {"is_mblead_v", CmdIsMbleadV},
    {"is_mbpunct", CmdIsMbpunct},
    {"is_mbpunct_v", CmdIsMbpunctV},
    {"is_mbprint", CmdIsMbprint},
    {"is_mbprint_v", CmdIsMbprintV},
    {"is_mbtrail", CmdIsMbtrail},
    {"is_mbtrail_v", CmdIsMbtrailV},
    {"is_mbcalpha", CmdIsMbcalpha},
    {"is_mbcalpha_v", CmdIsMbcalphaV},
    {"is_mbcdigit", CmdIsMbcdigit},
    {"is_mbcdigit_v", CmdIsMbcdigitV},
    {"is_mbchira", CmdIsMbchira},
    {"is_mbchira_v", CmdIsMbchiraV},
    {"is_mbckata", CmdIsMbckata},
    {"is_mbckata_v", CmdIsMbckataV},
    {"is_mbcl0", CmdIsMbcl0},
    {"is_mbcl0_v", CmdIsMbcl0V},
    {"is_mbcl1", CmdIsMbcl1},
    {"is_mbcl1_v", CmdIsMbcl1V},
    {"is_mbcl2", CmdIsMbcl2},
    {"is_mbcl2_v", CmdIsMbcl2V},
    {"is_mbclower", CmdIsMbclower},
    {"is_mbclower_v", CmdIsMbclowerV},
    {"is_mbclegal", CmdIsMbclegal},
    {"is_mbclegal_v", CmdIsMbclegalV},
    {"is_mbcprint", CmdIsMbcprint},
    {"is_mbcprint_v", CmdIsMbcprintV},
    {"is_mbcspace", CmdIsMbcspace},
    {"is_mbcspace_v", CmdIsMbcspaceV},
    {"is_mbcsymbol", CmdIsMbcsymbol},
    {"is_mbcsymbol_v", CmdIsMbcsymbolV},
    {"is_mbcupper", CmdIsMbcupper},
    {"is_mbcupper_v", CmdIsMbcupperV},
    {"mb_byte_type", CmdMbByteType},
    {"mb_byte_type_v", CmdMbByteTypeV},
    {"mb_char_bytes_v", CmdMbCharBytesV},
};

}  // namespace

// The span refers to a static array, so callers may keep it without copying the rows.
std::span<const CommandBinding> VarCharBindings() { return kBindings; }
