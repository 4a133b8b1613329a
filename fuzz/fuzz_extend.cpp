// The extend commands (screen effects, the status panel, the variable
// searches) with random operands in a script, run over many ticks with
// keys arriving at random: windows of both depths and odd sizes, the
// panel's art windows present or not. Nothing may crash, hang or touch
// memory outside a surface.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/blit.h"
#include "graphics/effects.h"
#include "graphics/palette.h"
#include "graphics/status_panel.h"
#include "graphics/window_table.h"
#include "platform/headless/headless_host.h"
#include "runtime/engine.h"
#include "runtime/engine_step.h"
#include "runtime/mode_stack.h"
#include "runtime/run_modes.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/variables.h"

namespace {

constexpr int kTicks = 200;

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t Word() { return Byte() | (Byte() << 8) | (Byte() << 16) | (uint32_t{Byte()} << 24); }
  // An operand value: mostly small, sometimes a window number of the art,
  // sometimes extreme.
  int32_t Value() {
    const uint8_t k = Byte();
    switch (k % 8) {
      case 0:
        return static_cast<int32_t>(Word());
      case 1:
        return 100 + Byte() % 60;
      case 2:
        return static_cast<int8_t>(Byte());
      case 3:
        return Byte() % 6;
      default:
        return Byte();
    }
  }
};

void Put32(std::vector<uint8_t>& out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

void Constant(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(0x01);
  Put32(out, static_cast<uint32_t>(v));
  out.push_back(0x00);
}

// extend00-02 instructions with a sub-command (sometimes undefined) and
// up to six expression or variable operands.
std::vector<uint8_t> Script(Input& in) {
  std::vector<uint8_t> out;
  while (in.n && out.size() < 2048) {
    const size_t start = out.size();
    const uint16_t op = 0x300 + in.Byte() % 3;
    out.insert(out.end(), {static_cast<uint8_t>(op), static_cast<uint8_t>(op >> 8), 0, 0});
    const uint8_t sub = in.Byte();
    out.push_back(op == 0x300 ? sub % 4 : op == 0x301 ? sub % 28 : sub % 3);
    for (int i = in.Byte() % 7; i > 0; --i) {
      if (in.Byte() % 4 == 0) {  // a variable
        out.push_back(0x02);
        Put32(out, in.Byte() % 64);
        out.push_back(0x00);
      } else {
        Constant(out, in.Value());
      }
    }
    const size_t n = out.size() - start;
    out[start + 2] = static_cast<uint8_t>(n);
    out[start + 3] = static_cast<uint8_t>(n >> 8);
  }
  out.insert(out.end(), {0x01, 0x00, 0x04, 0x00});
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeadlessHost host;
  host.instruction_cost_ns = 4000;
  auto owned = std::make_unique<Engine>();
  Engine& e = *owned;
  e.host = host.Services();
  e.log.stderr_level = LogLevel::kOff;
  if (!AllocateVarTable(e, 6000, 0)) return 0;
  InitCommandTable(e);
  ResetModes(e);
  host.CreateMainWindow("fuzz", 96, 64);
  InitWindowTable(e);
  InitPalette(e);
  ResetBlitState(e);
  SetRunModeHandler(e, RunModeId::kExecute, [](Engine& en) { return RunSlice(en); });
  SetRunModeHandler(e, RunModeId::kEffect, RunModeEffect);
  Input in{data, size};
  CreateMainSurface(e, 32 + in.Byte() % 80, 24 + in.Byte() % 60);
  // Effect windows 1-4 and the panel's art, each of a size and depth of the
  // input's or missing.
  static constexpr int kWindows[] = {
      1, 2, 3, 4, kPanelBackground, kPanelPulse, kPanelFace, kPanelIndicator, kPanelMarker, kPanelGauge, kPanelFlash};
  for (int n : kWindows) {
    const uint8_t k = in.Byte();
    if (k % 5 == 0) continue;
    const int32_t w = k % 7 ? 8 + in.Byte() % 120 : 200 + in.Byte() * 2;
    const int32_t h = k % 7 ? 8 + in.Byte() % 200 : 400 + in.Byte();
    create_window(e, n, k & 8 ? 1 : 0, 0, 0, 0, w, h, 0, 0);
    if (k % 4) CreateDIB(e, n, e.graphics.palette.current, 24);
    Surface* s = WinSurface(e, n);
    for (size_t i = 0; s && i < s->size; i += 7) s->pixels[i] = static_cast<uint8_t>(i * 31);
  }
  const std::vector<uint8_t> keys(in.p, in.p + std::min<size_t>(in.n, 64));
  in.p += keys.size();
  in.n -= keys.size();
  auto text = std::make_shared<ScriptText>();
  text->bytes = Script(in);
  text->name = "FUZZ.SO4";
  SetCurrentText(e.script.exec, text, 0);
  for (int t = 0; t < kTicks && !e.runtime.stopping; ++t) {
    host.clock_ns += 16'000'000;
    if (!keys.empty() && keys[t % keys.size()] % 9 == 0 && RunMode(e) == RunModeId::kEffect) EffectInput(e);
    if (!PanelTick(e)) break;
    EngineStep(e);
    if (e.script.exec.pc >= text->bytes.size() - 4 && RunMode(e) == RunModeId::kExecute) break;
  }
  ReleaseWindows(e);
  return 0;
}
