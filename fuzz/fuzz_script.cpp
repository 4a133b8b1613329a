// Arbitrary bytes as a script text (or, behind a marker byte, a text of
// mostly well-formed instructions built from them): a few slices of execution
// on a headless engine, then the same bytes through ExpandString. Nothing may crash, hang
// or read outside its memory; every failure is a reported error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/expand.h"
#include "script/variables.h"

namespace {

constexpr int kSlices = 4;

// Opcodes the structured form picks from: the block commands, jumps and
// labels, end, a data opcode, an undefined one, let / let_add, and the icon
// library (its sub-command a raw byte operand).
constexpr uint16_t kOpcodes[] = {0x001, 0x21a, 0x21d, 0x21e, 0x21f, 0x220,  0x221, 0x222, 0x224, 0x225,
                                 0x226, 0x228, 0x22a, 0x22b, 0x22d, 0x22e,  0x22f, 0x240, 0x242, 0x245,
                                 0x246, 0x24e, 0x24f, 0x08e, 0x08f, 0x1000, 0x026, 0x200, 0x20c, 0x0e0};

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  uint8_t Next() { return p < end ? *p++ : 0; }
};

void Put32(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Mostly well-formed instructions built from the input, so that runs get past
// the first header: each is an opcode and a few operands, each operand a
// small expression, a word or a raw byte.
std::vector<uint8_t> Structured(Reader in) {
  std::vector<uint8_t> out;
  while (in.p < in.end && out.size() < 4096) {
    size_t start = out.size();
    uint16_t op = kOpcodes[in.Next() % (sizeof kOpcodes / sizeof kOpcodes[0])];
    out.insert(out.end(), {static_cast<uint8_t>(op), static_cast<uint8_t>(op >> 8), 0, 0});
    int items = in.Next() % 5;
    for (int i = 0; i < items; ++i) {
      uint8_t kind = in.Next() % 6, v = in.Next();
      switch (kind) {
        case 0:  // a constant
          out.push_back(0x01);
          Put32(out, static_cast<uint32_t>(v) - 8);
          out.push_back(0x00);
          break;
        case 1:  // a variable
          out.push_back(0x02);
          Put32(out, v % 16);
          out.push_back(0x00);
          break;
        case 2:  // v[n] < c
          out.push_back(0x02);
          Put32(out, v % 16);
          out.push_back(0x01);
          Put32(out, v / 16);
          out.push_back(0x92);
          out.push_back(0x00);
          break;
        case 3:  // an offset inside the text so far
          Put32(out, out.empty() ? 0 : static_cast<uint32_t>(v * 4 % out.size()));
          break;
        case 4:  // v[n] = v[n] + 1
          out.push_back(0x02);
          Put32(out, v % 16);
          out.push_back(0x02);
          Put32(out, v % 16);
          out.push_back(0x01);
          Put32(out, 1);
          out.push_back(0x8b);
          out.push_back(0x9b);
          out.push_back(0x00);
          break;
        default:
          out.push_back(v);
      }
    }
    size_t n = out.size() - start;
    out[start + 2] = static_cast<uint8_t>(n);
    out[start + 3] = static_cast<uint8_t>(n >> 8);
  }
  out.insert(out.end(), {0x01, 0x00, 0x04, 0x00});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessHost host;
  host.instruction_cost_ns = 4000;  // 2000 instructions per slice
  auto e = std::make_unique<Engine>();
  e->host = host.Services();
  e->log.stderr_level = LogLevel::kOff;
  if (!AllocateVarTable(*e, 6000, 0)) return 0;
  InitCommandTable(*e);
  ResetModes(*e);
  host.CreateMainWindow("fuzz", 640, 480);

  auto text = std::make_shared<ScriptText>();
  // Inputs that start with 0xA5 are the structured form; all others run as
  // they are.
  if (size > 0 && data[0] == 0xA5)
    text->bytes = Structured(Reader{data + 1, data + size});
  else
    text->bytes.assign(data, data + size);
  text->name = "FUZZ.SO4";
  SetCurrentText(e->script.exec, text, 0);
  for (int i = 0; i < kSlices && !e->runtime.stopping; ++i) {
    host.clock_ns += 16'000'000;
    if (RunSlice(*e) != Flow::kNext) break;
  }

  // The same bytes as a string to expand, in both modes, into a small buffer
  // so that cutting is exercised too.
  if (e->script.vars.table.empty()) return 0;  // a fuzzed end may have shut down
  std::vector<char> src(data, data + size);
  src.push_back(0);
  e->script.exec.fault = false;
  char small[64];
  ExpandString(*e, small, sizeof small, src.data(), kExpandFileName);
  e->script.exec.fault = false;
  ExpandString(*e, e->script.vars.message_buffer, kMessageBufferSize, src.data(), kExpandMessage);
  return 0;
}
