// extend01 (0x301): the status panel's 27 sub-commands. Scripts give the
// gauges and the marker as 0..100; they are stored times 3.
#include <algorithm>
#include <iterator>
#include <span>

#include "graphics/status_panel.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/operands.h"

namespace {

// Clamps before multiplying, so the result stays within 0..300 and the product can't overflow: 40
// gives 120, 250 gives 300, -5 gives 0.
int32_t Scaled(int32_t v) { return std::clamp(v, 0, 100) * 3; }

// Turns a fault raised by the last step into a stop; Read needs it because SetVar runs after its
// first fault check.
Flow Done(Engine& e) { return Faulted(e) ? Flow::kStop : Flow::kNext; }

// Sub-commands that take one expression and store it.
template <void (*kStore)(StatusPanel&, int32_t)>
Flow Store(Engine& e) {
  const int32_t v = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // Reached only once the operand has evaluated without a fault, so a bad expression leaves the
  // panel as it was.
  kStore(e.graphics.panel, v);
  return Flow::kNext;
}

// Sub-commands that give one value to a variable.
template <int32_t (*kRead)(const StatusPanel&)>
Flow Read(Engine& e) {
  const int32_t var = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, var, kRead(e.graphics.panel));
  return Done(e);
}

// The operand becomes the pause value, so only 0 lets panel_step update and panel_reset clear the
// animation afterwards.
void StopPanel(StatusPanel& p, int32_t v) {
  p.run = 0;
  p.pause = v;
}
void Run(StatusPanel& p, int32_t v) { p.run = v; }
void Window(StatusPanel& p, int32_t v) { p.window = v; }
void Face(StatusPanel& p, int32_t v) {
  // Rounds up to tens: 0 gives 0, 1 gives 1, 80 gives 8. The ends are cut before the 9 is added,
  // so below 0 gives 9 / 10 = 0, above 80 gives 89 / 10 = 8, and no input overflows.
  p.face = (v < 0 ? 9 : v > 80 ? 89 : v + 9) / 10;
  p.face_phase = 0;
}
void Beat(StatusPanel& p, int32_t v) {
  // Halving truncates, so speeds 6 and 7 both store 3, and 30 or more stores 15.
  p.beat = std::clamp(v, 0, 30) / 2;
  p.beat_phase = 0;
}
// Value and target are set together, which makes the gauge jump; GaugeATo sets the target alone
// and leaves the movement to the updates.
void GaugeA(StatusPanel& p, int32_t v) { p.gauge_a = p.gauge_a_to = Scaled(v); }
void GaugeATo(StatusPanel& p, int32_t v) { p.gauge_a_to = Scaled(v); }
void Marker(StatusPanel& p, int32_t v) {
  p.marker = Scaled(v);
  // Back to 0, so GetMarkerDone answers 0 again until the state passes 6.
  p.marker_state = 0;
}
void GaugeB(StatusPanel& p, int32_t v) { p.gauge_b = p.gauge_b_to = Scaled(v); }
void GaugeBTo(StatusPanel& p, int32_t v) { p.gauge_b_to = Scaled(v); }
// -1 must bypass Scaled, which would turn it into a mark at 0. Other negative values do become 0.
void Split(StatusPanel& p, int32_t v) { p.split = v == -1 ? -1 : Scaled(v); }
void Flash(StatusPanel& p, int32_t v) {
  p.flash = v;
  // Only a positive value restarts the level; 0 or less leaves it where it was.
  if (v > 0) p.flash_level = 255;
}
// kKind is 1..3 and picks entry 0..2 of flash_decay.
template <int kKind>
void Decay(StatusPanel& p, int32_t v) {
  p.flash_decay[kKind - 1] = v;
}

int32_t GetRun(const StatusPanel& p) { return p.run; }
// Truncates while the gauge is between whole steps: a stored 100 reads as 33. The Raw readers
// return the stored value.
int32_t GetGaugeA(const StatusPanel& p) { return p.gauge_a / 3; }
int32_t GetGaugeATo(const StatusPanel& p) { return p.gauge_a_to / 3; }
int32_t GetGaugeARaw(const StatusPanel& p) { return p.gauge_a; }
int32_t GetGaugeAToRaw(const StatusPanel& p) { return p.gauge_a_to; }
int32_t GetMarkerDone(const StatusPanel& p) { return p.marker_state > 6 ? 1 : 0; }
int32_t GetGaugeB(const StatusPanel& p) { return p.gauge_b / 3; }
int32_t GetGaugeBTo(const StatusPanel& p) { return p.gauge_b_to / 3; }
int32_t GetGaugeBRaw(const StatusPanel& p) { return p.gauge_b; }
int32_t GetGaugeBToRaw(const StatusPanel& p) { return p.gauge_b_to; }

// Run is cleared in any case, the animation state only while the pause value is 0. The gauges and
// the face level are not touched.
Flow CmdPanelReset(Engine& e) {
  StatusPanel& p = e.graphics.panel;
  p.run = 0;
  if (p.pause == 0) {
    p.face_phase = p.beat_phase = p.indicator = 0;
    p.marker = 0;
    p.split = -1;
    p.flash = p.flash_level = 0;
  }
  return Flow::kNext;
}

Flow CmdPanelStep(Engine& e) {
  // Evaluated before the pause check, so the operand is consumed even when no update follows.
  const int32_t advance = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (e.graphics.panel.pause == 0) PanelUpdate(e, advance != 0);
  return Flow::kNext;
}

// In sub-command order 0-26.
constexpr CommandHandler kPanelSubCommands[] = {
    Store<StopPanel>,      // _panel_stop
    CmdPanelReset,         // _panel_reset
    Store<Run>,            // _panel_run
    Read<GetRun>,          // _panel_get_run
    Store<Window>,         // _panel_window
    CmdPanelStep,          // _panel_step
    Store<Face>,           // _panel_face
    Store<Beat>,           // _panel_beat
    Store<GaugeA>,         // _panel_gauge_a
    Store<GaugeATo>,       // _panel_gauge_a_to
    Store<Marker>,         // _panel_marker
    Store<GaugeB>,         // _panel_gauge_b
    Store<GaugeBTo>,       // _panel_gauge_b_to
    Read<GetGaugeA>,       // _panel_get_gauge_a
    Read<GetGaugeATo>,     // _panel_get_gauge_a_to
    Read<GetGaugeARaw>,    // _panel_get_gauge_a_raw
    Read<GetGaugeAToRaw>,  // _panel_get_gauge_a_to_raw
    Read<GetMarkerDone>,   // _panel_get_marker_done
    Read<GetGaugeB>,       // _panel_get_gauge_b
    Read<GetGaugeBTo>,     // _panel_get_gauge_b_to
    Read<GetGaugeBRaw>,    // _panel_get_gauge_b_raw
    Read<GetGaugeBToRaw>,  // _panel_get_gauge_b_to_raw
    Store<Split>,          // _panel_split
    Store<Flash>,          // _panel_flash
    Store<Decay<1>>,       // _panel_flash_decay1
    Store<Decay<2>>,       // _panel_flash_decay2
    Store<Decay<3>>,       // _panel_flash_decay3
};

Flow CmdExtend01(Engine& e) {
  StepHeader(e);
  const uint8_t sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  // The table index is the sub-command number, so entries can't be reordered. A number past the
  // end warns, skips the rest of the instruction and lets the script go on.
  if (sub < std::size(kPanelSubCommands)) return kPanelSubCommands[sub](e);
  ErrorBox(e, "未定義命令です extend01", kBoxOk | kBoxIconWarning);
  SkipRestOfInstruction(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {{"extend01", CmdExtend01}};

}  // namespace

std::span<const CommandBinding> StatusPanelCommandBindings() { return kBindings; }
