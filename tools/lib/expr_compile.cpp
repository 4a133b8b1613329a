/*
 * Compiles an infix expression by recursive descent straight into postfix code, with no tree in
 * between. Assignment calls Binary, Binary calls Unary, Unary calls Primary, and Primary comes
 * back to Assignment for anything in brackets; operands are emitted before the code byte that uses
 * them. The levels share one cursor, one output, one label list and one error text. A false return
 * ends the whole compile, and what was appended by then stays in the output and the label list.
 */
#include "expr_compile.h"

#include <string_view>

namespace {

struct BinaryOp {
  const char* text;
  uint8_t code;
  int prec;
};

// C precedence, highest first; two-character operators before their prefixes.
constexpr BinaryOp kBinaryOps[] = {
    {"*", 0x88, 10}, {"/", 0x89, 10}, {"%", 0x8a, 10}, {"+", 0x8b, 9}, {"-", 0x8c, 9}, {"<<", 0x8d, 8},
    {">>", 0x8e, 8}, {">=", 0x8f, 7}, {"<=", 0x91, 7}, {">", 0x90, 7}, {"<", 0x92, 7}, {"==", 0x93, 6},
    {"!=", 0x94, 6}, {"&&", 0x98, 2}, {"||", 0x99, 1}, {"&", 0x95, 5}, {"^", 0x96, 4}, {"|", 0x97, 3},
};
constexpr int kMaxDepth = 200;  // nesting of the source, far beyond any script

struct ExprCompiler {
  AsmCursor& c;
  std::vector<uint8_t>* out;
  std::vector<LabelUse>* labels;
  std::string* err;
  // Counts open Assignment and Unary calls, so a pair of parentheses costs two: 99 nested pairs
  // around a number reach exactly 200.
  int depth = 0;

  void Byte(uint8_t b) { out->push_back(b); }
  void Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  bool Fail(const std::string& what) {
    // The first message wins, which relies on CompileExpr clearing err beforehand.
    if (err->empty()) *err = what;
    return false;
  }

  // Skips blanks but leaves the operator unread, so that a Binary call that must not take it can
  // leave it to an outer one.
  const BinaryOp* PeekBinary() {
    c.SkipBlanks();
    std::string_view rest = c.text.substr(c.pos);
    for (const BinaryOp& op : kBinaryOps) {
      std::string_view t = op.text;
      if (rest.substr(0, t.size()) != t) continue;
      return &op;
    }
    return nullptr;
  }

  // The recursion groups to the right: v[1] = v[2] = 3 emits both variables, the 3, then 0x9b
  // twice.
  bool Assignment() {
    if (++depth > kMaxDepth) return Fail("expression nested too deeply");
    if (!Binary(1)) return false;
    c.SkipBlanks();
    if (c.Peek() == '=' && c.Peek(1) != '=') {
      ++c.pos;
      if (!Assignment()) return false;
      Byte(0x9b);
    }
    --depth;
    return true;
  }

  // Passing prec + 1 to the right side groups equal operators to the left: in 8 - 3 - 2 the inner
  // call gets 10, stops at the second '-' (9), and the code is 8 3 0x8c 2 0x8c.
  bool Binary(int min_prec) {
    if (!Unary()) return false;
    for (;;) {
      const BinaryOp* op = PeekBinary();
      if (!op || op->prec < min_prec) return true;
      c.pos += std::string_view(op->text).size();
      if (!Binary(op->prec + 1)) return false;
      Byte(op->code);
    }
  }

  bool Unary() {
    if (++depth > kMaxDepth) return Fail("expression nested too deeply");
    c.SkipBlanks();
    char ch = c.Peek();
    uint8_t code = 0;
    // A '-' directly before a digit is left for ReadSigned, so -5 is a literal while -v[5] emits
    // 0x83.
    if (ch == '-' && !IsDigit(c.Peek(1)))
      code = 0x83;
    else if (ch == '~')
      code = 0x84;
    else if (ch == '!')
      code = 0x85;
    else if (ch == '&')
      code = 0x86;
    bool ok;
    if (code) {
      ++c.pos;
      ok = Unary();
      if (ok) Byte(code);
    } else {
      ok = Primary();
    }
    --depth;
    return ok;
  }

  bool Primary() {
    c.SkipBlanks();
    uint32_t value = 0;
    int r = ReadSigned(c, &value, err);
    if (r < 0) return false;
    if (r > 0) {
      Byte(0x01);
      Word(value);
      return true;
    }
    if (c.Eat('(')) {
      if (!Assignment()) return false;
      if (!c.Eat(')')) return Fail("expected ')' but found " + c.Near());
      return true;
    }
    if (c.Eat('@')) {
      std::string_view name;
      if (!ReadName(c, &name)) return Fail("expected a label name after '@'");
      Byte(0x01);
      labels->push_back({out->size(), std::string(name), 0});
      Word(0);
      return true;
    }
    size_t save = c.pos;
    std::string_view name;
    if (ReadName(c, &name)) {
      if (name == "v" && c.Eat('[')) return Variable();
      if (name == "value" && c.Eat('(')) {
        if (!Assignment()) return false;
        if (!c.Eat(')')) return Fail("expected ')' after value( but found " + c.Near());
        Byte(0x82);
        return true;
      }
    }
    c.pos = save;
    return Fail("expected an expression but found " + c.Near());
  }

  // After "v[": a literal number is the variable itself (code 0x02), any
  // other index, a parenthesised literal included, is an indirection (0x87).
  bool Variable() {
    size_t save = c.pos;
    uint32_t n = 0;
    int r = ReadSigned(c, &n, err);
    if (r < 0) return false;
    if (r > 0 && c.Eat(']')) {
      Byte(0x02);
      Word(n);
      return true;
    }
    // In v[1+2] the 1 is not followed by ']', so the index is read again from its start as an
    // expression.
    c.pos = save;
    if (!Assignment()) return false;
    if (!c.Eat(']')) return Fail("expected ']' but found " + c.Near());
    Byte(0x87);
    return true;
  }
};

}  // namespace

bool CompileExpr(AsmCursor& c, std::vector<uint8_t>* out, std::vector<LabelUse>* labels, std::string* err) {
  err->clear();
  ExprCompiler x{c, out, labels, err};
  if (!x.Assignment()) return false;
  out->push_back(0x00);
  return true;
}
