/*
 * Translates assembly source into script bytecode in one pass over the lines, followed by a pass
 * that fills in label addresses. Each line yields labels and then at most one command or
 * directive, whose bytes are appended to the output; the size of the output is the current
 * address. A label used in an operand is written as a placeholder and queued, so it may be defined
 * later in the file. Errors are gathered one per failing line, with undefined labels added at the
 * end, and any error empties the output.
 */
#include "assembler.h"

#include <cstdio>
#include <map>

#include "asm_cursor.h"
#include "expr_compile.h"
#include "platform/text_codec.h"
#include "script/command_info.h"

namespace {

// The instruction header stores the size in 16 bits.
constexpr size_t kMaxInstruction = 65535;

// -1 for any other character, including the NUL that Peek gives past the end of the line, so
// callers can test two digits without a bounds check.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The first character of UTF-8 `run` that code page 932 cannot write, named
// for the author: "'☃' (U+2603)".
std::string Unwritable(const std::string& run, size_t* at) {
  *at = 0;
  for (size_t i = 0; i < run.size();) {
    *at = i;
    unsigned char b = static_cast<unsigned char>(run[i]);
    // The lead byte tells the length of the sequence: 0xE2 >> 4 is 14, so three bytes. A byte that
    // starts no sequence is taken alone.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text is shortened to what is there.
    if (i + n > run.size()) n = run.size() - i;
    std::string ch = run.substr(i, n);
    std::string cp = Utf8ToCp932(ch);
    // A question mark in the source converts to itself and is no error; one from any other
    // character marks a failed conversion.
    if (ch != "?" && (cp.empty() || cp.find('?') != std::string::npos)) {
      // The mask strips the length bits from the lead byte, and each further byte adds six. For E2
      // 98 83: 0xE2 & 0x0F is 2, then 0x98, then 0x2603.
      uint32_t u = n == 1 ? b : b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) u = (u << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", u);
      bool valid = n > 1 || b < 0x80;
      return valid ? "the string holds '" + ch + "' (" + code + "), which code page 932 cannot write"
                   : "the string holds a byte that is not UTF-8; the source must be UTF-8";
    }
    i += n;
  }
  return "the string holds text that code page 932 cannot write";
}

// A label operand to be filled in once all lines are read. Line and column are kept because an
// undefined label is noticed only then.
struct PendingLabel {
  LabelUse use;
  int line;
  size_t column = std::string::npos;  // where the use starts in its line
};

// State for one source file. The methods append to out and return false after recording an error;
// the caller's file name and output are held by reference and must outlive this object.
struct Assembler {
  const std::string& file;
  std::vector<uint8_t>& out;
  // The transparent comparison allows lookup by string_view without building a string.
  std::map<std::string, uint32_t, std::less<>> labels;
  std::vector<PendingLabel> pending;
  int line = 0;
  const AsmCursor* cursor = nullptr;  // the line being read, for the column of an error
  bool no_end = false;
  std::string error;  // this line's error; the first one counts
  std::vector<std::string> errors;

  // "FILE:LINE:COLUMN: what", the column (from 1) where reading stopped.
  bool Fail(const std::string& what) { return FailAt(cursor ? cursor->pos : std::string::npos, what); }
  // The same at byte `pos` of the line (npos: no column).
  bool FailAt(size_t pos, const std::string& what) {
    // Later failures on the same line are usually consequences of the first, so they are dropped.
    // The result is always false, which lets callers return it directly.
    if (!error.empty()) return false;
    std::string where = file + ":" + std::to_string(line) + ":";
    if (pos != std::string::npos) where += std::to_string(pos + 1) + ":";
    error = where + " " + what;
    return false;
  }
  void Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  // The expression's bytes go straight to out; the label uses it reports are queued with the line
  // and column needed for a later error.
  bool Expr(AsmCursor& c) {
    std::vector<LabelUse> uses;
    std::string err;
    c.SkipBlanks();
    size_t at = c.pos;  // a label of the expression is reported here
    if (!CompileExpr(c, &out, &uses, &err)) return Fail(err);
    for (LabelUse& u : uses) pending.push_back({std::move(u), line, at});
    return true;
  }

  // "..." in UTF-8, written as code page 932; \" \\ and \xNN escapes.
  bool String(AsmCursor& c, bool allow_nul, std::vector<uint8_t>* dst) {
    if (!c.Eat('"')) return Fail("expected a string in double quotes but found " + c.Near());
    std::string run;
    size_t run_at = c.pos;  // where the run starts in the line
    // Converts the plain text gathered so far. A character the code page lacks shows up as an
    // extra '?', so the counts before and after are compared: "a?" has one in both, while an
    // unwritable character beside it makes two.
    auto flush = [&]() {
      if (run.empty()) {
        run_at = c.pos;
        return true;
      }
      std::string cp = Utf8ToCp932(run);
      size_t q_in = 0, q_out = 0;
      for (char ch : run) q_in += ch == '?';
      for (char ch : cp) q_out += ch == '?';
      if (q_in != q_out) {
        size_t at = 0;
        std::string what = Unwritable(run, &at);
        return FailAt(run_at + at, what);
      }
      dst->insert(dst->end(), cp.begin(), cp.end());
      run.clear();
      run_at = c.pos;
      return true;
    };
    for (;;) {
      if (c.pos >= c.text.size()) return Fail("string without its closing '\"'");
      char ch = c.text[c.pos++];
      if (ch == '"') break;
      if (ch != '\\') {
        run.push_back(ch);
        continue;
      }
      char e = c.Peek();
      if (e == '"' || e == '\\') {
        run.push_back(e);
        ++c.pos;
      } else if (e == 'x' && HexDigit(c.Peek(1)) >= 0 && HexDigit(c.Peek(2)) >= 0) {
        // An \xNN byte goes to the output unconverted, so the text before it must be converted and
        // written first to keep the order.
        if (!flush()) return false;
        uint8_t b = static_cast<uint8_t>(HexDigit(c.Peek(1)) * 16 + HexDigit(c.Peek(2)));
        // String operands end at the first NUL, so one inside would cut the operand short.
        if (b == 0 && !allow_nul) return Fail("a string operand cannot hold a NUL byte (\\x00)");
        dst->push_back(b);
        c.pos += 3;
      } else {
        return Fail("unknown escape in string: expected \\\", \\\\ or \\xNN");
      }
    }
    if (!flush()) return false;
    // The terminating NUL is written even for an empty string.
    dst->push_back(0);
    return true;
  }

  // An integer, @label or @label+N / @label-N, as a 32-bit word.
  bool WordOperand(AsmCursor& c) {
    uint32_t v = 0;
    std::string err;
    c.SkipBlanks();
    size_t at = c.pos;
    if (c.Eat('@')) {
      std::string_view name;
      if (!ReadName(c, &name)) return Fail("expected a label name after '@'");
      uint32_t addend = 0;
      bool neg = c.Eat('-');
      if (neg || c.Eat('+')) {
        uint64_t n = 0;
        if (!ReadUnsigned(c, &n, &err))
          return Fail(err.empty() ? "expected a number after @" + std::string(name) : err);
        // Subtraction is stored as a wrapped addend: @loop-4 keeps 0xFFFFFFFC, and with loop at
        // 100 the 32-bit sum is 96.
        addend = neg ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
      }
      // Queued before the placeholder word is written, so the recorded position is that word's
      // first byte.
      pending.push_back({{out.size(), std::string(name), addend}, line, at});
      Word(0);
      return true;
    }
    int r = ReadSigned(c, &v, &err);
    if (r < 0) return Fail(err);
    if (r == 0) return Fail("expected a number or @label but found " + c.Near());
    Word(v);
    return true;
  }

  bool ByteOperand(AsmCursor& c) {
    uint32_t v = 0;
    std::string err;
    c.SkipBlanks();
    size_t at = c.pos;
    int r = ReadSigned(c, &v, &err);
    if (r < 0) return Fail(err);
    if (r == 0) return Fail("expected a byte value 0-255 but found " + c.Near());
    // Negative input arrives as a large unsigned value, -1 as 0xFFFFFFFF, and so fails this test
    // too.
    if (v > 255)
      return FailAt(at, "the byte value " + std::string(c.text.substr(at, c.pos - at)) + " is not within 0-255");
    out.push_back(static_cast<uint8_t>(v));
    return true;
  }

  // Hex digit pairs, blanks between them allowed; stops at ',' or the end.
  bool HexBytes(AsmCursor& c, bool commas) {
    for (;;) {
      c.SkipBlanks();
      if (c.AtEnd()) return true;
      if (c.Peek() == ',') {
        // Inside .op a comma separates operands, so it is left for the caller; in .bytes it is
        // just a divider between pairs.
        if (!commas) return true;
        ++c.pos;
        continue;
      }
      int hi = HexDigit(c.Peek()), lo = HexDigit(c.Peek(1));
      if (hi < 0 || lo < 0) return Fail("expected hex byte pairs but found " + c.Near());
      out.push_back(static_cast<uint8_t>(hi * 16 + lo));
      c.pos += 2;
    }
  }

  // No comma is expected before the first operand, and one is required before each later one. The
  // caller's flag carries that state through the instruction.
  bool Separator(AsmCursor& c, bool* first) {
    if (*first) {
      *first = false;
      return true;
    }
    if (!c.Eat(',')) return Fail("expected ',' but found " + c.Near());
    return true;
  }

  bool Operand(AsmCursor& c, char kind) {
    switch (kind) {
      case operand_sig::kExpr:
        return Expr(c);
      case operand_sig::kRef: {
        size_t start = out.size(), at = c.pos;
        if (!Expr(c)) return false;
        // Only a variable (v[N], or an indirection v[...]) names one; any
        // other value faults when the instruction runs.
        size_t n = out.size() - start - 1;
        // The test looks at the compiled bytes rather than the source text. n leaves out the last
        // byte, so out.size() - 2 is the final byte counted in n.
        bool variable = (n == 5 && out[start] == 0x02) || (n > 5 && out[out.size() - 2] == 0x87);
        if (!variable) {
          AsmCursor back{c.text, at};
          back.SkipBlanks();
          std::string text(c.text.substr(back.pos, c.pos - back.pos));
          while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
          // Fail takes its column from cursor, so it is pointed at the start of the operand for
          // this message and then restored before back goes out of scope.
          cursor = &back;
          Fail("expected a variable (v[N]) to assign to but found '" + text + "', which is not one");
          cursor = &c;
          return false;
        }
        return true;
      }
      case operand_sig::kStr:
        return String(c, false, &out);
      case operand_sig::kWord:
      case operand_sig::kOffset:
        return WordOperand(c);
      case operand_sig::kByte:
        return ByteOperand(c);
    }
    return Fail("bad operand kind in the command table");
  }

  // Fills in the size that Header left at zero. It counts the whole instruction, the four header
  // bytes included: 300 bytes are stored as 0x2C 0x01.
  bool Finish(size_t start, std::string_view what) {
    size_t size = out.size() - start;
    if (size > kMaxInstruction)
      return Fail(std::string(what) + " is " + std::to_string(size) +
                  " bytes long; an instruction holds at most 65535");
    out[start + 2] = static_cast<uint8_t>(size);
    out[start + 3] = static_cast<uint8_t>(size >> 8);
    return true;
  }

  // Opcode, low byte first, then two bytes reserved for the size; Finish must follow once the
  // operands are written.
  void Header(uint16_t opcode) {
    out.push_back(static_cast<uint8_t>(opcode));
    out.push_back(static_cast<uint8_t>(opcode >> 8));
    out.push_back(0);
    out.push_back(0);
  }

  // Walks the command's operand signature alongside the source text. at is the column of the name,
  // used when the command is unknown.
  bool Command(AsmCursor& c, std::string_view name, size_t at) {
    const CommandInfo* info = FindCommandByName(name);
    if (!info) return FailAt(at, "unknown command '" + std::string(name) + "'");
    size_t start = out.size();
    Header(info->opcode);
    if (info->sub != kNoSub) {
      const LibraryInfo* lib = FindLibrary(info->opcode);
      // The library decides whether its sub-command number takes four bytes or one.
      if (lib && lib->sub_width == 4)
        Word(static_cast<uint32_t>(info->sub));
      else
        out.push_back(static_cast<uint8_t>(info->sub));
    }
    bool first = true, optional = false;
    for (const char* k = info->operands; *k; ++k) {
      // This mark produces no bytes; from here on the line may end before any operand.
      if (*k == operand_sig::kOptional) {
        optional = true;
        continue;
      }
      // Reserved fields are written as zero and have no counterpart in the source, so they use up
      // neither an operand nor a comma.
      if (*k == operand_sig::kReservedWord) {
        Word(0);
        continue;
      }
      if (*k == operand_sig::kReservedByte) {
        out.push_back(0);
        continue;
      }
      if (*k == operand_sig::kRepeat) {
        // The character after the repeat mark is the kind of all remaining operands, possibly
        // none, so the signature ends here.
        char kind = k[1];
        while (!c.AtEnd())
          if (!Separator(c, &first) || !Operand(c, kind)) return false;
        break;
      }
      if (optional && c.AtEnd()) break;
      if (c.AtEnd()) return Fail(std::string(name) + ": expected " + KindName(*k) + " operand but found end of line");
      if (!Separator(c, &first) || !Operand(c, *k)) return false;
    }
    if (!c.AtEnd()) return Fail(std::string(name) + ": expected end of line but found " + c.Near());
    return Finish(start, name);
  }

  static const char* KindName(char k) {
    switch (k) {
      case operand_sig::kExpr:
        return "an expression";
      case operand_sig::kRef:
        return "a variable reference";
      case operand_sig::kStr:
        return "a string";
      case operand_sig::kByte:
        return "a byte";
      default:
        return "a word";
    }
  }

  // .op OPCODE, kind value, ...: exactly these bytes and the size.
  bool GenericOp(AsmCursor& c) {
    uint64_t opcode = 0;
    std::string err;
    size_t at = c.pos;
    // An empty err means that no digit was found; otherwise the number itself was malformed or too
    // large.
    if (!ReadUnsigned(c, &opcode, &err))
      return Fail(err.empty() ? ".op: expected an opcode 0-0xFFFF but found " + c.Near() : err);
    if (opcode > 0xFFFF) {
      AsmCursor back{c.text, at};
      back.SkipBlanks();
      cursor = &back;
      Fail(".op: opcode " + std::string(c.text.substr(back.pos, c.pos - back.pos)) + " is above 0xFFFF");
      cursor = &c;
      return false;
    }
    size_t start = out.size();
    Header(static_cast<uint16_t>(opcode));
    // The comma after the opcode is optional, and the first operand then needs none of its own.
    c.Eat(',');
    bool first = true;
    while (!c.AtEnd()) {
      if (!Separator(c, &first)) return false;
      std::string_view kind;
      c.SkipBlanks();
      size_t kind_at = c.pos;
      if (!ReadName(c, &kind)) return Fail(".op: expected an operand kind (expr, ref, str, word, byte, bytes)");
      bool ok;
      if (kind == "expr" || kind == "ref")
        ok = Expr(c);
      else if (kind == "str")
        ok = String(c, false, &out);
      else if (kind == "word")
        ok = WordOperand(c);
      else if (kind == "byte")
        ok = ByteOperand(c);
      else if (kind == "bytes")
        ok = HexBytes(c, false);
      else
        return FailAt(kind_at, ".op: unknown operand kind '" + std::string(kind) + "'");
      if (!ok) return false;
    }
    return Finish(start, ".op");
  }

  bool Directive(AsmCursor& c) {
    std::string_view name;
    size_t at = c.pos;
    ++c.pos;
    if (!ReadName(c, &name)) return Fail("expected a directive after '.'");
    if (name == "op") return GenericOp(c);
    if (name == "bytes") return HexBytes(c, true);
    if (name == "no_end") {
      // Applies to the whole file wherever it stands, since the flag is read only after the last
      // line.
      no_end = true;
      if (!c.AtEnd()) return Fail(".no_end: expected end of line");
      return true;
    }
    return FailAt(at, "unknown directive '." + std::string(name) + "'");
  }

  // Takes any number of labels and then one command or directive. With "a: b: cmd" both labels get
  // the same address, and a line may hold labels alone.
  bool Line(std::string_view text) {
    AsmCursor c{text, 0};
    cursor = &c;
    for (;;) {
      if (c.AtEnd()) return true;
      if (c.Peek() == '.') return Directive(c);
      std::string_view name;
      c.SkipBlanks();
      size_t at = c.pos;
      if (!ReadName(c, &name)) return Fail("expected a command or a label but found " + c.Near());
      // Only the colon tells a label from a command, so the name is read first and its column kept
      // for either message.
      if (!c.Eat(':')) return Command(c, name, at);
      if (labels.count(name)) return FailAt(at, "label '" + std::string(name) + "' is defined twice");
      // The address is the current output size, so the label names whatever is emitted next.
      labels.emplace(std::string(name), static_cast<uint32_t>(out.size()));
    }
  }

  // Every use of a label that is never defined is one error at its line.
  void ResolveLabels() {
    // The cursor of the last line no longer exists at this point; errors take the saved line and
    // column instead.
    cursor = nullptr;
    for (const PendingLabel& p : pending) {
      auto it = labels.find(p.use.name);
      if (it == labels.end()) {
        line = p.line;
        // FailAt ignores a new message while an old one is set, so each undefined label needs a
        // cleared error.
        error.clear();
        FailAt(p.column, "undefined label '" + p.use.name + "'");
        errors.push_back(error);
        continue;
      }
      // Unsigned 32-bit addition wraps, which is what makes negative addends work.
      uint32_t v = it->second + p.use.addend;
      for (int i = 0; i < 4; ++i) out[p.use.at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    error.clear();
  }
};

}  // namespace

bool Assemble(std::string_view source, const std::string& file_name, const AssembleOptions& options,
              std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  Assembler a{file_name, *out, {}, {}, 0, nullptr, false, {}, {}};
  // The mark is not part of the first line, so columns there count from the character after it.
  size_t pos = source.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a UTF-8 byte order mark
  // Every line is read, so that one run reports every error of the file; a
  // line that fails leaves nothing behind and offsets after it are guesses.
  while (pos <= source.size()) {
    size_t nl = source.find('\n', pos);
    if (nl == std::string_view::npos) nl = source.size();
    ++a.line;
    size_t start = out->size();
    if (!a.Line(source.substr(pos, nl - pos))) {
      out->resize(start);
      a.errors.push_back(a.error);
      a.error.clear();
    }
    // Past the final newline pos equals the source size, so one more empty line is read; without a
    // newline it ends one beyond and stops the loop.
    pos = nl + 1;
  }
  if (options.append_end && !a.no_end) {
    // Opcode 1 with size 4, a bare header without operands. A label on the last line of the source
    // points at this instruction.
    const uint8_t end[] = {0x01, 0x00, 0x04, 0x00};
    out->insert(out->end(), end, end + 4);
  }
  a.ResolveLabels();
  if (!a.errors.empty()) {
    error->clear();
    // One message per line: errors from reading come first in source order, then the undefined
    // labels.
    for (const std::string& e : a.errors) *error += (error->empty() ? "" : "\n") + e;
    out->clear();
    return false;
  }
  // Reached only on success, so a failed run hands out no addresses.
  if (options.labels) options.labels->insert(a.labels.begin(), a.labels.end());
  return true;
}
