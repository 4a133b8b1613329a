// The block commands: while, do/loop, if/elseif/else, for, switch/case.
// Blocks carry no jump targets: each command finds the end of its block by
// walking the headers, and loops patch the start of the loop (an offset from
// the start of the text) into a slot of their closing instruction. The body
// of while, do, for and switch starts after the whole opening instruction
// (by its size), whatever bytes follow its operands.
#include "runtime/engine.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/flow_scan.h"
#include "script/operands.h"

namespace {

constexpr const char* kIfError = "if と endif の対応が異常です";
constexpr const char* kCaseError = "endswitch と case の対応が異常です";

// Whether a for counter has run past its limit in the direction of its step.
bool PastLimit(int32_t value, int32_t limit, int32_t step) { return step >= 0 ? value > limit : value < limit; }

// while (0x222, 0x223)
Flow CmdWhile(Engine& e) {
  ExecState& x = e.script.exec;
  const uint32_t start = x.instr;
  StepHeader(e);
  int32_t cond = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const uint32_t body = x.end;
  InstrHeader end;
  if (!ScanToMatch(e, body, kScanWhile, &end)) return Flow::kStop;
  if (!cond) {
    x.pc = end.next();
    return Flow::kNext;
  }
  WriteWordAt(e, end.at + 4, end.next(), start);
  if (Faulted(e)) return Flow::kStop;
  x.pc = body;
  return Flow::kNext;
}

// endwhile (0x224): back to its while, which tests again.
Flow CmdEndwhile(Engine& e) {
  StepHeader(e);
  uint32_t target = ReadWordOperand(e);
  if (Faulted(e)) return Flow::kStop;
  return JumpTo(e, target);
}

// do (0x225)
Flow CmdDo(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  const uint32_t body = x.end;
  InstrHeader end;
  if (!ScanToMatch(e, body, kScanDo, &end)) return Flow::kStop;
  WriteWordAt(e, end.at + 4, end.next(), body);
  if (Faulted(e)) return Flow::kStop;
  x.pc = body;
  return Flow::kNext;
}

// loop (0x226, 0x227)
Flow CmdLoop(Engine& e) {
  StepHeader(e);
  uint32_t target = ReadWordOperand(e);
  int32_t cond = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return cond ? JumpTo(e, target) : Flow::kNext;
}

// if (0x228, 0x229): a false condition looks for the endif, an else, or an
// elseif whose condition holds, at this level.
Flow CmdIf(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  int32_t cond = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (cond) return Flow::kNext;
  uint32_t pos = x.pc;
  int64_t depth = 0;
  for (;;) {
    InstrHeader h;
    if (!ReadHeader(e, pos, kIfError, &h)) return Flow::kStop;
    switch (h.opcode) {
      case kOpEndOfText:
        return ScriptFault(e, kIfError);
      case kOpIf:
      case kOpIf2:
        ++depth;
        break;
      case kOpEndif:
        if (depth == 0) {
          x.pc = h.next();
          return Flow::kNext;
        }
        --depth;
        break;
      case kOpElse:
        if (depth == 0) {
          x.pc = h.next();
          return Flow::kNext;
        }
        break;
      case kOpElseif:
      case kOpElseif2:
        if (depth == 0) {
          int32_t c = EvalExprAt(e, h.at + 4, h.next());
          if (Faulted(e)) return Flow::kStop;
          if (c) return Flow::kNext;  // its branch, right after its condition
        }
        break;
      default:
        break;
    }
    pos = h.next();
  }
}

// else (0x22a) and elseif (0x22b, 0x22c) reached by execution: a branch has
// run to its end. An elseif's condition still runs, for its side effects.
Flow CmdElse(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  if (x.opcode != kOpElse) {
    EvalExpr(e);
    if (Faulted(e)) return Flow::kStop;
  }
  InstrHeader end;
  if (!ScanToMatch(e, x.pc, kScanElse, &end)) return Flow::kStop;
  x.pc = end.next();
  return Flow::kNext;
}

// endif (0x22d)
Flow CmdEndif(Engine& e) {
  StepHeader(e);
  return Flow::kNext;
}

// for (0x22e): counter, start, limit, step. The closing endfor keeps the
// body, the counter, the limit and the step.
Flow CmdFor(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  int32_t v = EvalVarRef(e);
  int32_t start = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (v < 0) return ScriptFault(e, "for の counter が変数ではありません");
  SetVar(e, v, start);
  int32_t limit = EvalExpr(e);
  int32_t step = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  int32_t value = GetVar(e, v);
  if (Faulted(e)) return Flow::kStop;
  const uint32_t body = x.end;
  InstrHeader end;
  if (!ScanToMatch(e, body, kScanFor, &end)) return Flow::kStop;
  if (PastLimit(value, limit, step)) {
    x.pc = end.next();
    return Flow::kNext;
  }
  const uint32_t slot = end.at + 4;
  WriteWordAt(e, slot, end.next(), body);
  WriteWordAt(e, slot + 4, end.next(), static_cast<uint32_t>(v));
  WriteWordAt(e, slot + 8, end.next(), static_cast<uint32_t>(limit));
  WriteWordAt(e, slot + 12, end.next(), static_cast<uint32_t>(step));
  if (Faulted(e)) return Flow::kStop;
  x.pc = body;
  return Flow::kNext;
}

// endfor (0x22f): the counter ends on the last value the body ran for.
Flow CmdEndfor(Engine& e) {
  StepHeader(e);
  uint32_t body = ReadWordOperand(e);
  int32_t v = static_cast<int32_t>(ReadWordOperand(e));
  int32_t limit = static_cast<int32_t>(ReadWordOperand(e));
  int32_t step = static_cast<int32_t>(ReadWordOperand(e));
  if (Faulted(e)) return Flow::kStop;
  int32_t value = GetVar(e, v);
  if (Faulted(e)) return Flow::kStop;
  int32_t next = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
  if (PastLimit(next, limit, step)) return Flow::kNext;
  SetVar(e, v, next);
  return JumpTo(e, body);
}

// switch (0x21d): the value and state 1 go into the endswitch.
Flow CmdSwitch(Engine& e) {
  ExecState& x = e.script.exec;
  StepHeader(e);
  int32_t value = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const uint32_t body = x.end;
  InstrHeader end;
  if (!ScanToMatch(e, body, kScanSwitch, &end)) return Flow::kStop;
  WriteWordAt(e, end.at + 4, end.next(), static_cast<uint32_t>(value));
  uint32_t state = end.at + 8;
  PatchByteAt(e, state, end.next(), 1);
  if (Faulted(e)) return Flow::kStop;
  x.pc = body;
  return Flow::kNext;
}

// endswitch (0x21e): back to state 0.
Flow CmdEndswitch(Engine& e) {
  StepHeader(e);
  PatchWordOperand(e, 0);
  PatchByteOperand(e, 0);
  return Flow::kNext;
}

// case (0x21f) and default (0x220): find this switch's endswitch, then test
// this case and the following ones at this level until one matches.
Flow CmdCase(Engine& e) {
  ExecState& x = e.script.exec;
  InstrHeader es;
  if (!ScanToMatch(e, x.end, kScanSwitch, &es)) return Flow::kStop;
  const int32_t value = static_cast<int32_t>(ReadWordAt(e, es.at + 4, es.next()));
  if (Faulted(e)) return Flow::kStop;
  if (es.size < 9) return ScriptFault(e, kFaultOperand);
  const uint32_t state_at = es.at + 8;
  const uint8_t state = x.base[state_at];
  if (state == 0) return ScriptFault(e, "switch を通過していないのに case があります");

  InstrHeader cur{x.instr, x.opcode, x.isize};
  for (;;) {
    bool match = true;
    uint32_t resume = cur.at + 4;
    if (cur.opcode == kOpCase) {
      int32_t v = EvalExprAt(e, cur.at + 4, cur.next());
      if (Faulted(e)) return Flow::kStop;
      match = v == value || state == 2;
      resume = x.pc;
    }
    if (match) {
      uint32_t at = state_at;
      PatchByteAt(e, at, es.next(), 2);
      if (Faulted(e)) return Flow::kStop;
      x.pc = resume;
      return Flow::kNext;
    }
    // The next case or default of this switch; nested switches are passed.
    uint32_t pos = resume;
    int64_t depth = 0;
    for (;;) {
      InstrHeader h;
      if (!ReadHeader(e, pos, kCaseError, &h)) return Flow::kStop;
      if (h.opcode == kOpEndOfText) return ScriptFault(e, kCaseError);
      if (h.opcode == kOpSwitch) {
        ++depth;
      } else if (h.opcode == kOpEndswitch) {
        if (depth == 0) {
          x.pc = h.at;  // no branch taken: the endswitch resets itself
          return Flow::kNext;
        }
        --depth;
      } else if (depth == 0 && (h.opcode == kOpCase || h.opcode == kOpDefault)) {
        cur = h;
        break;
      }
      pos = h.next();
    }
  }
}

// break (0x221): after the closing instruction of the innermost loop or
// switch (a loop's condition is not evaluated).
Flow CmdBreak(Engine& e) {
  ExecState& x = e.script.exec;
  InstrHeader end;
  if (!ScanToMatch(e, x.end, kScanBreak, &end)) return Flow::kStop;
  x.pc = end.next();
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"switch", CmdSwitch}, {"endswitch", CmdEndswitch}, {"case", CmdCase},
    {"default", CmdCase},  {"break", CmdBreak},         {"while", CmdWhile},
    {"while2", CmdWhile},  {"endwhile", CmdEndwhile},   {"do", CmdDo},
    {"loop", CmdLoop},     {"loop2", CmdLoop},          {"if", CmdIf},
    {"if2", CmdIf},        {"else", CmdElse},           {"elseif", CmdElse},
    {"elseif2", CmdElse},  {"endif", CmdEndif},         {"for", CmdFor},
    {"endfor", CmdEndfor},
};

}  // namespace

std::span<const CommandBinding> FlowCommandBindings() { return kBindings; }
