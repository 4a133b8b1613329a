/*
 * Turns binary script instructions into lines of assembly text. DisassembleInstruction checks the
 * 4-byte header (opcode, then total size), and Command decodes the operands by the signature in
 * the command table. If anything does not fit that signature exactly, Generic writes the raw bytes
 * instead, so a well-framed instruction always yields a line. DecodeExpression rebuilds infix text
 * from postfix code with a stack of text nodes, and DecodeString writes quoted text with escapes.
 */
#include "script/disassemble.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/le_reader.h"
#include "platform/text_codec.h"
#include "script/command_info.h"

namespace {

constexpr int kPrecAssign = 0;
constexpr int kPrecUnary = 15;
constexpr int kPrecPrimary = 20;
constexpr size_t kMaxStack = 1023;         // the engine's own stack depth
constexpr size_t kMaxExprText = 1u << 16;  // bounds the work on hostile code

// One finished subexpression on the decoding stack; prec is the binding strength of its outermost
// operator and decides whether a parent must put it in parentheses.
struct Node {
  std::string text;
  int prec;
  bool literal;  // a bare number: -(5) and v[(5)] keep their own codes
};

struct BinaryText {
  uint8_t code;
  const char* text;
  int prec;
};

// Higher numbers bind tighter. Each of these codes takes two operands from the stack.
constexpr BinaryText kBinary[] = {
    {0x88, "*", 10}, {0x89, "/", 10}, {0x8a, "%", 10}, {0x8b, "+", 9},           {0x8c, "-", 9},
    {0x8d, "<<", 8}, {0x8e, ">>", 8}, {0x8f, ">=", 7}, {0x90, ">", 7},           {0x91, "<=", 7},
    {0x92, "<", 7},  {0x93, "==", 6}, {0x94, "!=", 6}, {0x95, "&", 5},           {0x96, "^", 4},
    {0x97, "|", 3},  {0x98, "&&", 2}, {0x99, "||", 1}, {0x9b, "=", kPrecAssign},
};

std::string Signed(uint32_t v) { return std::to_string(static_cast<int32_t>(v)); }

std::string Paren(const Node& n) { return "(" + n.text + ")"; }

// code must be 0x83 to 0x86, as it indexes kOps directly. The operand is rewritten in place, so
// the stack depth does not change: v[3] with 0x83 becomes -v[3], while v[3] + 1 becomes -(v[3] +
// 1).
bool Unary(std::vector<Node>& st, uint8_t code) {
  if (st.empty()) return false;
  Node& x = st.back();
  static constexpr char kOps[] = {'-', '~', '!', '&'};
  char op = kOps[code - 0x83];
  std::string inner = (x.literal || x.prec < kPrecUnary) ? Paren(x) : x.text;
  x.text = std::string(1, op) + inner;
  x.prec = kPrecUnary;
  x.literal = false;
  return true;
}

bool Binary(std::vector<Node>& st, const BinaryText& b) {
  if (st.size() < 2) return false;
  Node rhs = std::move(st.back());
  st.pop_back();
  Node& lhs = st.back();
  // Operators of equal strength group to the left, so an equal-strength right operand needs
  // parentheses: a - (b - c) keeps them and (a - b) - c loses them. Assignment groups to the
  // right, so there the left side gets them instead.
  bool right_paren = b.prec == kPrecAssign ? false : rhs.prec <= b.prec;
  bool left_paren = b.prec == kPrecAssign ? lhs.prec <= kPrecAssign : lhs.prec < b.prec;
  if (left_paren) lhs.text = Paren(lhs);
  lhs.text += ' ';
  lhs.text += b.text;
  lhs.text += ' ';
  lhs.text += right_paren ? Paren(rhs) : rhs.text;
  lhs.prec = b.prec;
  lhs.literal = false;
  return true;
}

constexpr bool IsTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

void Escape(std::string* out, uint8_t b) {
  if (b == '"')
    *out += "\\\"";
  else if (b == '\\')
    *out += "\\\\";
  else if (b >= 0x20 && b < 0x7f)
    *out += static_cast<char>(b);
  else {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", b);
    *out += buf;
  }
}

// Code page 932 bytes as UTF-8 when they convert back to exactly themselves.
bool AsUtf8(const uint8_t* p, size_t n, std::string* out) {
  std::string_view cp(reinterpret_cast<const char*>(p), n);
  std::string u = Cp932ToUtf8(cp);
  // Both tests are needed: the first catches bytes that decode to the replacement character, the
  // second catches codes that decode but convert back to a different code. out is untouched on
  // failure.
  if (u.find("\xEF\xBF\xBD") != std::string::npos || Utf8ToCp932(u) != cp) return false;
  *out += u;
  return true;
}

// Length of the character at p[i] that may stand as text: 0 when it must be
// escaped.
size_t TextChar(const uint8_t* p, size_t n, size_t i) {
  uint8_t b = p[i];
  if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\') return 1;
  if (b >= 0xa1 && b <= 0xdf) return 1;
  // A lead byte at the end or before an invalid trail byte falls through to 0, so it is escaped
  // alone and the next byte is judged afresh.
  if (IsCp932Lead(b) && i + 1 < n && IsTrail(p[i + 1])) return 2;
  return 0;
}

void Operands(std::string* line, const std::vector<std::string>& ops) {
  for (size_t i = 0; i < ops.size(); ++i) {
    *line += i ? ", " : " ";
    *line += ops[i];
  }
}

void Generic(const uint8_t* p, size_t isize, std::string* line) {
  char buf[32];
  unsigned opcode = Le16({p, isize}, 0);
  std::snprintf(buf, sizeof buf, ".op 0x%04x", opcode);
  *line = buf;
  // Data of the compiler that is one string (file names of gosub_text_table).
  std::string text;
  size_t used = 0;
  // The string form is used only when its NUL is the last byte of the instruction; otherwise the
  // bytes after it would be lost from the line.
  if (opcode >= 0x1000 && isize > 4 && DecodeString(p + 4, isize - 4, &used, &text) && used == isize - 4) {
    *line += ", str " + text;
    return;
  }
  if (isize > 4) *line += ", bytes";
  for (size_t i = 4; i < isize; ++i) {
    std::snprintf(buf, sizeof buf, " %02x", p[i]);
    *line += buf;
  }
}

// Decodes one operand at *pos and moves *pos past it only on success. Reserved slots succeed with
// out left empty, and the caller leaves them out of the operand list.
bool Operand(const uint8_t* p, size_t end, size_t* pos, char kind, const OffsetNamer* namer, std::string* out) {
  size_t left = end - *pos;
  size_t used = 0;
  switch (kind) {
    case operand_sig::kExpr:
    case operand_sig::kRef:
      if (!DecodeExpression(p + *pos, left, &used, out)) return false;
      break;
    case operand_sig::kStr:
      if (!DecodeString(p + *pos, left, &used, out)) return false;
      break;
    case operand_sig::kWord:
    case operand_sig::kOffset: {
      if (left < 4) return false;
      uint32_t v = Le32({p, end}, *pos);
      used = 4;
      if (kind == operand_sig::kOffset) {
        std::string name = namer ? (*namer)(v) : std::string();
        *out = name.empty() ? std::to_string(v) : "@" + name;
      } else {
        *out = Signed(v);
      }
      break;
    }
    case operand_sig::kByte:
      if (left < 1) return false;
      *out = std::to_string(p[*pos]);
      used = 1;
      break;
    case operand_sig::kReservedWord:
    case operand_sig::kReservedByte: {
      // Written as zeros by the assembler; a patched slot needs the generic form.
      size_t n = kind == operand_sig::kReservedWord ? 4 : 1;
      if (left < n) return false;
      for (size_t i = 0; i < n; ++i)
        if (p[*pos + i] != 0) return false;
      used = n;
      break;
    }
    default:
      return false;
  }
  *pos += used;
  return true;
}

// Returns false without touching line when the instruction cannot be written by name, so the
// caller can fall back to Generic.
bool Command(const uint8_t* p, size_t isize, const OffsetNamer* namer, std::string* line) {
  uint16_t opcode = Le16({p, isize}, 0);
  if (opcode >= 0x1000) return false;
  size_t pos = 4;
  int sub = kNoSub;
  if (const LibraryInfo* lib = FindLibrary(opcode)) {
    if (isize < pos + lib->sub_width) return false;
    uint32_t s = lib->sub_width == 4 ? Le32({p, isize}, pos) : p[pos];
    // CommandInfo stores sub-command numbers as int16_t, so a larger value can match no entry.
    if (s > 0x7fff) return false;
    sub = static_cast<int>(s);
    pos += lib->sub_width;
  }
  const CommandInfo* info = FindCommand(opcode, sub);
  if (!info) return false;
  std::vector<std::string> ops;
  bool optional = false;
  for (const char* k = info->operands; *k; ++k) {
    if (*k == operand_sig::kOptional) {
      optional = true;
      continue;
    }
    if (*k == operand_sig::kRepeat) {
      // Each decoded operand takes at least one byte, so this ends; a signature with nothing after
      // the star makes Operand fail instead.
      while (pos < isize) {
        std::string op;
        if (!Operand(p, isize, &pos, k[1], namer, &op)) return false;
        ops.push_back(std::move(op));
      }
      break;
    }
    // Optional operands may stop only at an operand boundary. Bytes left over that are too few for
    // the next operand make Operand fail.
    if (optional && pos == isize) break;
    std::string op;
    if (!Operand(p, isize, &pos, *k, namer, &op)) return false;
    if (*k != operand_sig::kReservedWord && *k != operand_sig::kReservedByte) ops.push_back(std::move(op));
  }
  // Bytes beyond the signature would vanish from the text, so they force the generic form.
  if (pos != isize) return false;
  char buf[80];
  *line = CommandDisplayName(*info, buf, sizeof buf);
  Operands(line, ops);
  return true;
}

}  // namespace

const CommandInfo* CommandAt(const uint8_t* text, size_t size, size_t offset) {
  // offset is compared first because size - offset is unsigned and would wrap to a huge value.
  if (!text || offset > size || size - offset < 4) return nullptr;
  const uint8_t* p = text + offset;
  size_t left = size - offset;
  uint16_t opcode = Le16({p, left}, 0);
  uint16_t isize = Le16({p, left}, 2);
  if (opcode >= 0x1000 || isize < 4 || isize > left) return nullptr;
  int sub = kNoSub;
  if (const LibraryInfo* lib = FindLibrary(opcode)) {
    // The same header and sub-command checks as in Command, but the operands are not decoded, so a
    // command is still identified when its operands are malformed.
    if (isize < 4 + lib->sub_width) return nullptr;
    uint32_t s = lib->sub_width == 4 ? Le32({p, isize}, 4) : p[4];
    if (s > 0x7fff) return nullptr;
    sub = static_cast<int>(s);
  }
  return FindCommand(opcode, sub);
}

std::string InstructionForLog(const uint8_t* text, size_t size, size_t offset) {
  std::string line;
  if (!text || DisassembleInstruction(text, size, offset, nullptr, &line) == 0) return "(no whole instruction)";
  // A generic line shows only the opcode number, so the command's name is put in front when the
  // header still identifies it.
  const CommandInfo* c = line.compare(0, 4, ".op ") == 0 ? CommandAt(text, size, offset) : nullptr;
  if (!c) return line;
  char buf[96];
  return std::string(CommandDisplayName(*c, buf, sizeof buf)) + ": " + line;
}

// Runs the postfix code until the end code 0x00, which must leave exactly one node. For example
// 0x02 with 3, 0x01 with 5, 0x8b, 0x00 gives "v[3] + 5" and sets used to 12: two pushes of 5 bytes
// and two single codes. On failure out and used are left alone.
bool DecodeExpression(const uint8_t* p, size_t len, size_t* used, std::string* out) {
  std::vector<Node> st;
  size_t i = 0;
  size_t total = 0;
  while (i < len) {
    uint8_t code = p[i++];
    if (code == 0x00) {
      if (st.size() != 1) return false;
      *out = std::move(st.back().text);
      *used = i;
      return true;
    }
    if (code == 0x01 || code == 0x02) {
      if (len - i < 4 || st.size() >= kMaxStack) return false;
      uint32_t v = Le32({p, len}, i);
      i += 4;
      if (code == 0x01)
        st.push_back({Signed(v), kPrecPrimary, true});
      else
        st.push_back({"v[" + Signed(v) + "]", kPrecPrimary, false});
    } else if (code == 0x82) {
      if (st.empty()) return false;
      st.back() = {"value(" + st.back().text + ")", kPrecPrimary, false};
    } else if (code >= 0x83 && code <= 0x86) {
      if (!Unary(st, code)) return false;
    } else if (code == 0x87) {
      if (st.empty()) return false;
      Node& x = st.back();
      // v[5] is the text of the direct form, code 0x02. A literal index computed through 0x87 is
      // written v[(5)] so the two encodings stay distinct.
      x = {"v[" + (x.literal ? Paren(x) : x.text) + "]", kPrecPrimary, false};
    } else {
      const BinaryText* b = nullptr;
      for (const BinaryText& t : kBinary)
        if (t.code == code) b = &t;
      if (!b || !Binary(st, *b)) return false;
    }
    total = st.back().text.size();
    // Checked after each step, because nested operators keep lengthening the text on top of the
    // stack.
    if (total > kMaxExprText) return false;
  }
  // The bytes ran out before the end code.
  return false;
}

// Needs a NUL within len and counts it in used: the bytes 41 22 00 give "A\"" in quotes and used
// is 3.
bool DecodeString(const uint8_t* p, size_t len, size_t* used, std::string* out) {
  const void* nul = std::memchr(p, 0, len);
  if (!nul) return false;
  size_t n = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
  // Not `*out = "\""`: GCC 12 at -O3 warns falsely (-Wrestrict) about the
  // copy of a one-byte literal into a string.
  out->assign(1, '"');
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n) {
      size_t c = TextChar(p, n, j);
      if (!c) break;
      j += c;
    }
    // The whole run is converted at once; only if it fails is it repeated by character, so one bad
    // code does not turn its neighbours into escapes.
    if (j > i && !AsUtf8(p + i, j - i, out)) {
      // Character by character: what does not convert back exactly is escaped.
      for (size_t k = i; k < j;) {
        size_t c = TextChar(p, n, k);
        if (c == 1 && p[k] < 0x80)
          *out += static_cast<char>(p[k]);
        else if (!AsUtf8(p + k, c, out))
          for (size_t m = 0; m < c; ++m) Escape(out, p[k + m]);
        k += c;
      }
    }
    // The run stopped at a byte that TextChar rejected. Consuming it here guarantees progress even
    // when the run was empty.
    if (j < n) Escape(out, p[j++]);
    i = j;
  }
  *out += '"';
  *used = n + 1;
  return true;
}

// Returns the instruction's size, which a caller can add to offset to reach the next one, or 0
// with line unchanged when the header or body does not fit in the text.
size_t DisassembleInstruction(const uint8_t* text, size_t size, size_t offset, const OffsetNamer* namer,
                              std::string* line) {
  if (offset > size || size - offset < 4) return 0;
  const uint8_t* p = text + offset;
  size_t isize = Le16({text, size}, offset + 2);
  // A size below 4 would not cover the header, and a size of 0 would keep a caller at the same
  // offset.
  if (isize < 4 || isize > size - offset) return 0;
  if (!Command(p, isize, namer, line)) Generic(p, isize, line);
  return isize;
}
