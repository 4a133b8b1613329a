// Arbitrary bytes as a script text: a few slices of execution on a headless
// engine, then the same bytes through ExpandString. Nothing may crash, hang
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessHost host;
  host.instruction_cost_ns = 4000;  // 2000 instructions per slice
  auto e = std::make_unique<Engine>();
  e->host = &host;
  e->log.stderr_level = LogLevel::kOff;
  if (!AllocateVarTable(*e, 6000, 0)) return 0;
  InitCommandTable(*e);
  ResetModes(*e);
  host.CreateMainWindow("fuzz", 640, 480);

  auto text = std::make_shared<ScriptText>();
  text->bytes.assign(data, data + size);
  text->name = "FUZZ.SO4";
  SetCurrentText(e->script.exec, text, 0);
  for (int i = 0; i < kSlices && !e->runtime.stopping; ++i) {
    host.clock_ns += 16'000'000;
    if (RunSlice(*e)) break;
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
