// Instructions per second of the executor: plain dispatch, let_add in a
// while loop, expression-heavy work, and a continuous run in one engine step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "assembler.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/engine_step.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/variables.h"

namespace {

struct Bench {
  HeadlessHost host;
  std::unique_ptr<Engine> e = std::make_unique<Engine>();
  TextRef text = std::make_shared<ScriptText>();

  explicit Bench(const char* source) {
    e->host = host.Services();
    e->log.stderr_level = LogLevel::kOff;
    std::string error;
    if (!Assemble(source, "bench.s", AssembleOptions{}, &text->bytes, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    AllocateVarTable(*e, 6000, 0);
    InitCommandTable(*e);
    ResetModes(*e);
    host.CreateMainWindow("bench", 640, 480);
    SetCurrentText(e->script.exec, text, 0);
    SetRunModeHandler(*e, RunModeId::kExecute, [](Engine& en) { return RunSlice(en); });
    // 8 ms of 10 ns instructions: slices of 800000 instructions.
    host.instruction_cost_ns = 10;
  }
};

// Runs slices of an endless loop; counts executed instructions.
void RunLoop(benchmark::State& state, const char* source) {
  Bench b(source);
  for (auto _ : state) {
    b.host.clock_ns += 16'000'000;
    if (RunSlice(*b.e) != Flow::kNext) state.SkipWithError("the script stopped");
  }
  state.SetItemsProcessed(static_cast<int64_t>(b.e->script.exec.executed));
}

void BM_Dispatch(benchmark::State& state) { RunLoop(state, "top:\ngoto @top\n"); }
BENCHMARK(BM_Dispatch);

void BM_LetAddWhile(benchmark::State& state) {
  RunLoop(state, R"(
    while 1
      let_add v[1], v[1], 1
    endwhile
  )");
}
BENCHMARK(BM_LetAddWhile);

void BM_WhileEightOperandCondition(benchmark::State& state) {
  RunLoop(state, R"(
    while v[2] + v[3] * 2 - v[4] / 3 + (v[5] << 1) < 2000000000 + v[6] - v[7] | v[8]
      let_add v[1], v[1], 1
    endwhile
  )");
}
BENCHMARK(BM_WhileEightOperandCondition);

void BM_ExpressionHeavy(benchmark::State& state) {
  RunLoop(state, R"(
    while 1
      let v[1], v[2] + v[3] * 3 - v[4] / 2 + (v[5] << 2) ^ v[6] & v[7] | v[8] + v[9]
      let v[2], (v[1] % 7) + v[3] * v[4] - v[5] + v[6] - v[7] + v[8] >> 1
    endwhile
  )");
}
BENCHMARK(BM_ExpressionHeavy);

// A finite loop under continuous_on, run to its end in one engine step.
void BM_ContinuousStep(benchmark::State& state) {
  Bench b(R"(
    top:
    label v[1] = 0
    continuous_on
    while v[1] < 100000
      let_add v[1], v[1], 1
    endwhile
    continuous_off
    .op 0xe8
    goto @top
  )");
  // 0x0e8 is unassigned: here it yields, so the step ends after the loop.
  b.e->script.commands.handler[0x0e8] = [](Engine& en) {
    en.script.exec.pc += 4;
    return Flow::kYield;
  };
  for (auto _ : state) {
    b.host.clock_ns += 16'000'000;
    EngineStep(*b.e);
    if (b.e->script.vars.table[1] != 100000) state.SkipWithError("the loop did not finish in one step");
  }
  state.SetItemsProcessed(static_cast<int64_t>(b.e->script.exec.executed));
}
BENCHMARK(BM_ContinuousStep)->Unit(benchmark::kMillisecond);

}  // namespace
