// Picture loads: loadgrph (0x0a3) into 24-bit windows; load_grph256
// (0x004), load_grph256_offset (0x096) and load_grph16 (0x005) into 8-bit
// windows.
#include "graphics/picture_load.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/operands.h"

namespace {

bool Faulted(const Engine& e) { return e.script.exec.fault; }

// For failures that end the program, unlike a script fault, where handlers return kStop without
// calling FatalStop.
Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

Flow CmdLoadgrph(Engine& e) {
  StepHeader(e);
  int32_t win = EvalExpr(e);
  int32_t key = EvalExpr(e);
  int32_t placement = EvalExpr(e);
  int32_t x = EvalExpr(e);
  int32_t y = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  int32_t vars[4] = {-1, -1, -1, -1};
  // The four result variables come as a group, and the channel operand can only follow them.
  // Without it the channel is 7.
  bool want_vars = HasMoreOperands(e);
  if (want_vars)
    for (int32_t& v : vars) v = EvalVarRef(e);
  int32_t channel = HasMoreOperands(e) ? EvalExpr(e) : 7;
  if (Faulted(e)) return Flow::kStop;

  PictureLoadState& st = e.graphics.pictures;
  ExpandString(e, st.name_grph24b, sizeof st.name_grph24b, name, kExpandFileName);
  // LoadPicture takes the wanted position from this state and may replace it with the final one,
  // so it is set before the call and read again after it.
  st.x = x;
  st.y = y;
  if (!LoadPicture(e, st.name_grph24b, win, key, placement, channel)) return Stop(e);
  if (want_vars) {
    const int32_t values[4] = {st.x, st.y, st.width, st.height};
    for (int i = 0; i < 4; ++i) SetVar(e, vars[i], values[i]);
  }
  // Storing the results can itself fault, hence the second check.
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Operands are read in their stored order, with the optional offset between the palette variable
// and the name. The fault check waits until all are read, before anything is loaded.
Flow LoadGrph8(Engine& e, Picture8Kind kind, bool with_offset) {
  StepHeader(e);
  Picture8Load a;
  a.kind = kind;
  a.win = EvalExpr(e);
  a.key = EvalExpr(e);
  a.placement = EvalExpr(e);
  a.x = EvalExpr(e);
  a.y = EvalExpr(e);
  a.palette_mode = EvalExpr(e);
  a.palette_var = EvalVarRef(e);
  // The offset is byte arithmetic: only its low byte counts.
  if (with_offset) a.offset = static_cast<uint8_t>(EvalExpr(e));
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  PictureLoadState& st = e.graphics.pictures;
  // Each kind expands into its own name buffer, so a load of one leaves the last name of the other
  // in place.
  char* buf = kind == Picture8Kind::kGrph16 ? st.name_grph16 : st.name_grph256;
  ExpandString(e, buf, kNameBuffer, name, kExpandFileName);
  // A failed load with a fault already raised only stops the script; any other failure goes
  // through FatalStop.
  if (!LoadPicture8(e, buf, a)) return Faulted(e) ? Flow::kStop : Stop(e);
  return Flow::kNext;
}

Flow CmdLoadGrph256(Engine& e) { return LoadGrph8(e, Picture8Kind::kGrph256, false); }
Flow CmdLoadGrph256Offset(Engine& e) { return LoadGrph8(e, Picture8Kind::kGrph256, true); }
// This command always carries the offset operand, whereas the 256-colour load has a separate
// command for it.
Flow CmdLoadGrph16(Engine& e) { return LoadGrph8(e, Picture8Kind::kGrph16, true); }

constexpr CommandBinding kBindings[] = {
    {"loadgrph", CmdLoadgrph},
    {"load_grph256", CmdLoadGrph256},
    {"load_grph256_offset", CmdLoadGrph256Offset},
    {"load_grph16", CmdLoadGrph16},
};

}  // namespace

std::span<const CommandBinding> PictureCommandBindings() { return kBindings; }
