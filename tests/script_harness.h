// Script runs for tests: a few lines of assembly (or raw bytes) as the
// current text of a fresh headless engine, engine steps, and the state after.
//
//   ScriptRun r;
//   ASSERT_TRUE(r.Load("let v5, 7\n")) << r.error;  // appends end_of_text
//   r.Steps(1);                                       // one timer tick
//   EXPECT_EQ(r.Var(5), 7);
//   EXPECT_TRUE(r.Stopped());                         // end_of_text ran
//   EXPECT_EQ(r.BoxCount(), 0u);
//
// Load allocates a VarTable of 2000 + saved_vars + extra_vars variables
// (8000 by default, so string variables 0-15 have their default areas) with
// the engine defaults, fills the command table, makes the image the current
// text "TEST.SO4" at offset 0, resets the mode stack, creates the main window
// and starts timer 100. Run mode 0 runs RunSlice only (no engine tick); set
// your own handler with SetRunModeHandler after Load to change that.
// Steps(n) advances the virtual clock by one timer period, lets the audio
// device pull, and runs one EngineStep, n times, stopping early once the program is stopping. The main
// window's destroy event is left queued (so the VarTable survives for Var);
// call Finish() to dispatch it and run Shutdown.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assembler.h"
#include "runtime/engine.h"
#include "runtime/engine_step.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/variables.h"
#include "test_engine.h"

struct ScriptRun {
  TestEngine t;
  Engine& e = t.e;
  HeadlessHost& host = t.host;
  int32_t saved_vars = 6000;
  int32_t extra_vars = 0;
  std::string error;  // the assembler's message when Load fails
  TextRef text;

  bool Load(std::string_view source) {
    std::vector<uint8_t> bytes;
    if (!Assemble(source, "test.s", AssembleOptions{}, &bytes, &error)) return false;
    return LoadBytes(std::move(bytes));
  }

  bool LoadBytes(std::vector<uint8_t> bytes) {
    if (!AllocateVarTable(e, saved_vars, extra_vars)) return false;
    ResetArrayBase(e.script.vars);
    InitCommandTable(e);
    text = std::make_shared<ScriptText>();
    text->bytes = std::move(bytes);
    text->name = "TEST.SO4";
    std::snprintf(e.script.calls.current_script_name, sizeof e.script.calls.current_script_name, "TEST.SO4");
    ExecState& x = e.script.exec;
    SetCurrentText(x, text, 0);
    x.fault = false;
    x.continuous_run = 0;
    x.pending_entries = 0;
    ResetModes(e);
    host.CreateMainWindow("qelbo test", 640, 480);
    host.SetTimer(100, 16);
    SetRunModeHandler(e, RunModeId::kExecute, [](Engine& en) { return RunSlice(en); });
    return true;
  }

  int Steps(int n) {
    int done = 0;
    for (; done < n && !e.runtime.stopping; ++done) {
      host.clock_ns += 16'000'000;
      host.audio.Pull();  // as the host's loop does before a tick
      EngineStep(e);
    }
    return done;
  }

  // Dispatches what the host has queued (input, the destroy of a stop).
  void Finish() { host.Drain(t.client); }

  bool Stopped() const { return e.runtime.stopping != 0; }
  uint32_t Pc() const { return e.script.exec.pc; }

  // A variable's value, or INT32_MIN when n is outside the table.
  int32_t Var(int64_t n) const {
    const auto& tab = e.script.vars.table;
    return n >= 0 && n < static_cast<int64_t>(tab.size()) ? tab[static_cast<size_t>(n)] : INT32_MIN;
  }
  void SetVar(int64_t n, int32_t v) { e.script.vars.table.at(static_cast<size_t>(n)) = v; }

  // String variable sv (up to its NUL or the end of the table), raw CP932.
  std::string Str(int sv) const {
    const auto& v = e.script.vars;
    int64_t at = StringVarByte(v, sv, 0);
    if (at < 0) return {};
    const char* p = reinterpret_cast<const char*>(v.table.data());
    int64_t n = static_cast<int64_t>(v.table.size()) * 4;
    std::string s;
    for (int64_t i = at; i < n && p[i]; ++i) s += p[i];
    return s;
  }
  void SetStr(int sv, std::string_view s) {
    auto& v = e.script.vars;
    int64_t at = StringVarByte(v, sv, 0);
    char* p = reinterpret_cast<char*>(v.table.data());
    for (char c : s) p[at++] = c;
    p[at] = 0;
  }

  size_t BoxCount() const { return host.boxes.size(); }
  // UTF-8 text of box i (with the " (TEST.SO4)" that every error box ends in).
  std::string BoxText(size_t i) const { return i < host.boxes.size() ? host.boxes[i].text : std::string(); }
};

// Raw script bytes for texts the assembler would refuse to write.
struct ScriptBytes {
  std::vector<uint8_t> b;

  static void Put32(std::vector<uint8_t>& v, uint32_t w) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  // An instruction with these operand bytes; size is computed unless given.
  ScriptBytes& Ins(uint16_t op, std::vector<uint8_t> operands = {}, int size = -1) {
    uint16_t sz = static_cast<uint16_t>(size >= 0 ? size : 4 + static_cast<int>(operands.size()));
    b.push_back(static_cast<uint8_t>(op));
    b.push_back(static_cast<uint8_t>(op >> 8));
    b.push_back(static_cast<uint8_t>(sz));
    b.push_back(static_cast<uint8_t>(sz >> 8));
    b.insert(b.end(), operands.begin(), operands.end());
    return *this;
  }
  ScriptBytes& EndOfText() { return Ins(0x001); }
  uint32_t Here() const { return static_cast<uint32_t>(b.size()); }
};

// Expression byte code pieces: Expr({C(1), C(2), {0x8b}}) is 1 + 2.
inline std::vector<uint8_t> C(int32_t v) {
  std::vector<uint8_t> o{0x01};
  ScriptBytes::Put32(o, static_cast<uint32_t>(v));
  return o;
}
inline std::vector<uint8_t> V(uint32_t n) {
  std::vector<uint8_t> o{0x02};
  ScriptBytes::Put32(o, n);
  return o;
}
inline std::vector<uint8_t> W(uint32_t w) {
  std::vector<uint8_t> o;
  ScriptBytes::Put32(o, w);
  return o;
}
// Concatenates pieces and appends the end byte 0.
inline std::vector<uint8_t> Expr(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> o;
  for (const auto& p : parts) o.insert(o.end(), p.begin(), p.end());
  o.push_back(0x00);
  return o;
}
inline std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> o;
  for (const auto& p : parts) o.insert(o.end(), p.begin(), p.end());
  return o;
}
