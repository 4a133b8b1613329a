// Commands of the text window: messages, the font, the text-area settings,
// the wait mark and the message library.
#include "text/text_commands.h"

#include <algorithm>
#include <string>

#include "graphics/window_table.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_info.h"
#include "script/expand.h"
#include "script/operands.h"
#include "text/kanji_window.h"
#include "text/layout.h"
#include "text/message.h"
#include "text/text_area.h"

namespace {

// Checked after operand reads, so that no handler acts on a value from a failed one.
bool Failed(const Engine& e) { return e.script.exec.fault; }

// Stops at the first fault and leaves the rest of `v` unset, so the values may be used only when
// this returns true.
bool ReadExprs(Engine& e, int32_t* v, int n) {
  for (int i = 0; i < n && !Failed(e); ++i) v[i] = EvalExpr(e);
  return !Failed(e);
}

// A window's text-area field set from (window, value).
template <int32_t SubWinFields::*Field>
Flow SetAreaField(Engine& e) {
  // Both operands are read before the window is looked up. An unknown window thus changes nothing,
  // and the script still goes on at the right place.
  StepHeader(e);
  int32_t v[2];
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  if (SubWin* w = Win(e, v[0])) w->*Field = v[1];
  return Flow::kNext;
}

Flow CmdSetWrapMargin(Engine& e) { return SetAreaField<&SubWinFields::wrap_margin>(e); }
Flow CmdSetBackMode(Engine& e) { return SetAreaField<&SubWinFields::back_mode>(e); }
Flow CmdSetBackColor(Engine& e) { return SetAreaField<&SubWinFields::back_color>(e); }

Flow CmdMes(Engine& e) {
  StepHeader(e);
  int32_t win = EvalExpr(e);
  // After a fault the next operand is not read; the null stands in only until the check below.
  const char* text = Failed(e) ? nullptr : ReadStrOperand(e);
  if (Failed(e)) return Flow::kStop;
  StartMessage(e, win, text);
  // The first step of the message runs within the command itself, and its result goes into the
  // flow returned.
  return FinishMesCommand(e, MessageStep(e, true));
}

Flow CmdSetFont(Engine& e) {
  StepHeader(e);
  int32_t size = EvalExpr(e);
  // The face may be left out of the instruction and is then 0.
  int32_t face = !Failed(e) && HasMoreOperands(e) ? EvalExpr(e) : 0;
  if (Failed(e)) return Flow::kStop;
  SetTextFont(e, size, face);
  return Flow::kNext;
}

Flow CmdSetIndentChar(Engine& e) {
  StepHeader(e);
  int32_t win = EvalExpr(e);
  const char* s = Failed(e) ? nullptr : ReadStrOperand(e);
  if (Failed(e)) return Flow::kStop;
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, kWorkBufferSize, s, kExpandFileName);
  if (Failed(e)) return Flow::kStop;
  // The character is packed with its first byte low: bytes 0x81 0x40 give 0x4081. An empty string
  // gives 0, and the second byte is not read then, as it would be left over from earlier use of
  // the shared buffer.
  uint8_t b0 = static_cast<uint8_t>(buf[0]), b1 = b0 ? static_cast<uint8_t>(buf[1]) : 0;
  if (SubWin* w = Win(e, win)) w->indent_char = static_cast<uint16_t>(b0 | b1 << 8);
  return Flow::kNext;
}

Flow CmdSetTabPitch(Engine& e) {
  StepHeader(e);
  int32_t v[2];
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  if (SubWin* w = Win(e, v[0])) {
    w->tab_pitch = v[1];
    w->line_start = w->area_x;
  }
  return Flow::kNext;
}

Flow CmdSetBackSource(Engine& e) {
  StepHeader(e);
  int32_t v[5];
  if (!ReadExprs(e, v, 5)) return Flow::kStop;
  // These fields take effect in ClearTextArea, and only while back_mode is 1.
  if (SubWin* w = Win(e, v[0])) {
    w->back_window = v[1];
    w->back_x = v[2];
    w->back_y = v[3];
    w->back_key = v[4];
  }
  return Flow::kNext;
}

Flow CmdTextToLineStart(Engine& e) {
  StepHeader(e);
  int32_t win = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  TextToLineStart(e, win);
  return Flow::kNext;
}

Flow CmdClearTextToLineStart(Engine& e) {
  StepHeader(e);
  int32_t win = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  // Clearing leaves the cursor where it was, so moving it is a separate step.
  ClearTextArea(e, win);
  TextToLineStart(e, win);
  return Flow::kNext;
}

Flow CmdSetVertical(Engine& e) {
  StepHeader(e);
  int32_t v = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  // Only the flag changes. Areas already set keep their coordinates, and area_x is read as the
  // other edge from now on until the area is set again.
  e.text.vertical = v != 0;
  return Flow::kNext;
}

Flow CmdGetVertical(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  if (Failed(e)) return Flow::kStop;
  SetVar(e, r, e.text.vertical ? 1 : 0);
  // Storing into the variable can fault too, hence the second check.
  return Failed(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdWaitMarkAnime(Engine& e) {
  StepHeader(e);
  int32_t a = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  WaitMarkState& m = e.text.wait_mark;
  m.kind = 0;
  m.anime = a;
  // Clears what an earlier switch left, or StartWaitMark would go on stopping that second
  // animation.
  m.second = -1;
  return Flow::kNext;
}

Flow CmdWaitMarkFill(Engine& e) {
  StepHeader(e);
  int32_t v[6];
  if (!ReadExprs(e, v, 6)) return Flow::kStop;
  WaitMarkState& m = e.text.wait_mark;
  // When the wait ends, StopWaitMark fills the w by h rectangle at dx, dy with this colour.
  m.kind = 1;
  m.anime = v[0];
  m.colour = v[1];
  m.dx = v[2];  // the fill goes to the copy's destination window
  m.dy = v[3];
  m.w = v[4];
  m.h = v[5];
  m.second = -1;
  return Flow::kNext;
}

Flow CmdWaitMarkCopy(Engine& e) {
  StepHeader(e);
  int32_t v[9];
  if (!ReadExprs(e, v, 9)) return Flow::kStop;
  WaitMarkState& m = e.text.wait_mark;
  // When the wait ends, StopWaitMark copies the w by h rectangle at sx, sy of `src` to dx, dy of
  // `dst`, with no part of the operands checked here.
  m.kind = 2;
  m.anime = v[0];
  m.src = v[1];
  m.sx = v[2];
  m.sy = v[3];
  m.w = v[4];
  m.h = v[5];
  m.dst = v[6];
  m.dx = v[7];
  m.dy = v[8];
  m.second = -1;
  return Flow::kNext;
}

Flow CmdWaitMarkSwitch(Engine& e) {
  StepHeader(e);
  int32_t v[2];
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  WaitMarkState& m = e.text.wait_mark;
  // `anime` plays during the wait and `second` after it, until the next wait begins.
  m.kind = 3;
  m.anime = v[0];
  m.second = v[1];
  return Flow::kNext;
}

Flow CmdWaitMarkOff(Engine& e) {
  StepHeader(e);
  WaitMarkState& m = e.text.wait_mark;
  m.kind = -1;
  m.second = -1;
  // With kind -1 StopWaitMark returns at once, so an animation still playing has to be stopped
  // here.
  if (e.text.animation.stop_all) e.text.animation.stop_all(e);
  return Flow::kNext;
}

// --- mes lib (0x0e7) ---------------------------------------------------------

Flow CmdPutMes(Engine& e) {
  // No StepHeader here or in the other mes lib handlers: CmdMesLib has already stepped over the
  // header and read the sub-command byte.
  int32_t win = EvalExpr(e);
  const char* text = Failed(e) ? nullptr : ReadStrOperand(e);
  if (Failed(e)) return Flow::kStop;
  PutMessage(e, win, text);
  return Flow::kNext;
}

Flow CmdSetMesSmooth(Engine& e) {
  int32_t v[2];
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  // Groups count from 1 in scripts and from 0 in the table: group 1 with level 300 stores 255 in
  // entry 0. A group out of range is ignored.
  if (v[0] >= 1 && v[0] <= kSmoothGroups) e.text.smooth_levels[v[0] - 1] = std::clamp<int32_t>(v[1], 0, 255);
  return Flow::kNext;
}

Flow CmdGetMesSmooth(Engine& e) {
  // The variable comes before the group in the instruction. Group 1 at its initial level of 144
  // yields 73728, not the 144 that _set_mes_smooth takes; a group out of range leaves the variable
  // untouched.
  int32_t r = EvalVarRef(e);
  int32_t group = Failed(e) ? 0 : EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  // The level is kept as the row offset of the blend table: 512 per level.
  if (group >= 1 && group <= kSmoothGroups) SetVar(e, r, e.text.smooth_levels[group - 1] * 512);
  return Failed(e) ? Flow::kStop : Flow::kNext;
}

// The names lack the "mes_lib." prefix, which FindSubHandler adds for the lookup.
const CommandBinding kMesLibRows[] = {
    {"_put_mes", CmdPutMes},
    {"_set_mes_smooth", CmdSetMesSmooth},
    {"_get_mes_smooth", CmdGetMesSmooth},
};

// The handler of a mes lib sub-command, by its row's name.
CommandHandler FindSubHandler(int sub) {
  for (const CommandBinding& r : kMesLibRows) {
    const CommandInfo* info = FindCommandByName(std::string("mes_lib.") + r.name);
    // A row whose name has no command info is passed over.
    if (info && info->sub == sub) return r.handler;
  }
  return nullptr;
}

Flow CmdMesLib(Engine& e) {
  StepHeader(e);
  int sub = ReadByteOperand(e);
  if (Failed(e)) return Flow::kStop;
  CommandHandler h = FindSubHandler(sub);
  if (!h) {
    ErrorBox(e, "mes lib:未定義命令です", kBoxOk | kBoxIconWarning);
    // The operands of an unknown sub-command cannot be parsed, so the rest of the instruction is
    // skipped and the script continues after it.
    SkipRestOfInstruction(e);
    return Flow::kNext;
  }
  return h(e);
}

const CommandBinding kTextRows[] = {
    {"mes", CmdMes},
    {"set_wrap_margin", CmdSetWrapMargin},
    {"set_tab_pitch", CmdSetTabPitch},
    {"set_indent_char", CmdSetIndentChar},
    {"set_back_mode", CmdSetBackMode},
    {"set_back_color", CmdSetBackColor},
    {"set_back_source", CmdSetBackSource},
    {"text_to_line_start", CmdTextToLineStart},
    {"clear_text_to_line_start", CmdClearTextToLineStart},
    {"set_font", CmdSetFont},
    {"wait_mark_anime", CmdWaitMarkAnime},
    {"wait_mark_fill", CmdWaitMarkFill},
    {"wait_mark_copy", CmdWaitMarkCopy},
    {"wait_mark_switch", CmdWaitMarkSwitch},
    {"wait_mark_off", CmdWaitMarkOff},
    {"set_vertical", CmdSetVertical},
    {"get_vertical", CmdGetVertical},
    {"mes_lib", CmdMesLib},
};

}  // namespace

// The span points at a static table, so it stays valid for the whole run.
std::span<const CommandBinding> TextCommandBindings() { return kTextRows; }
