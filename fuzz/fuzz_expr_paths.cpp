// The expression machine's short paths against the whole machine: arbitrary
// bytes (or, behind a marker byte, well-formed items built from them) as the
// operand of one instruction, evaluated both ways on two fresh engines. The
// value, the reference, where the script pointer ends, the fault and every
// variable must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "script/exec_state.h"
#include "script/expression.h"
#include "script/variables.h"

namespace {

constexpr uint8_t kCodes[] = {0x00, 0x01, 0x02, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c,
                              0x8d, 0x8e, 0x8f, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9b};

std::vector<uint8_t> Items(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t code = kCodes[p[i] % sizeof kCodes];
    out.push_back(code);
    if (code == 0x01 || code == 0x02) {
      // Variables mostly inside the table, sometimes just outside it.
      uint32_t w = i + 1 < n ? p[++i] : 0;
      if (code == 0x02 && w > 200) w = 32 + (w & 3) - 2;
      if (code == 0x02) w %= 40;
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(w >> (8 * b)));
    }
  }
  return out;
}

struct Run {
  HeadlessHost host;
  std::unique_ptr<Engine> e = std::make_unique<Engine>();
  ExprResult result{};

  Run(const std::vector<uint8_t>& operand, bool full) {
    e->host = host.Services();
    e->log.stderr_level = LogLevel::kOff;
    if (!AllocateVarTable(*e, 32, 0)) std::abort();
    for (int i = 0; i < 32; ++i) e->script.vars.table[i] = i * 7 - 50;
    auto text = std::make_shared<ScriptText>();
    // An instruction with the operand, then end_of_text outside it.
    std::vector<uint8_t>& t = text->bytes;
    t.resize(4 + operand.size() + 4);
    t[1] = 0x02;
    std::copy(operand.begin(), operand.end(), t.begin() + 4);
    t[4 + operand.size()] = 0x01;
    t[4 + operand.size() + 2] = 4;
    const uint32_t size = static_cast<uint32_t>(4 + operand.size());
    ExecState& x = e->script.exec;
    SetCurrentText(x, text, 4);
    x.instr = 0;
    x.isize = static_cast<uint16_t>(size);
    x.end = size;
    result = full ? EvaluateFull(*e) : Evaluate(*e);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4000) return 0;
  std::vector<uint8_t> operand =
      size > 0 && data[0] == 0xA5 ? Items(data + 1, size - 1) : std::vector<uint8_t>(data, data + size);
  if (operand.size() > 60000) return 0;
  Run fast(operand, false), full(operand, true);
  const ExecState& a = fast.e->script.exec;
  const ExecState& b = full.e->script.exec;
  if (fast.result.value != full.result.value || fast.result.ref != full.result.ref || a.pc != b.pc ||
      a.fault != b.fault || fast.e->script.vars.table != full.e->script.vars.table ||
      fast.host.boxes.size() != full.host.boxes.size())
    std::abort();
  return 0;
}
