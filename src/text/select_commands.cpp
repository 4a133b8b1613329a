// Commands of selections: the options, the key table and `select`.
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/expand.h"
#include "script/input.h"
#include "script/operands.h"
#include "text/kanji_window.h"
#include "text/select.h"
#include "text/text_commands.h"

namespace {

// Key codes of the slots of set_select_key.
constexpr int32_t kKeySlots[] = {
    1,   2,   13,  27,  38,  40,  37,  39,  33,  34,   // buttons, Return, Escape, arrows, pages
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105,  // keypad 0-9
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127  // F1-F16
};

bool Failed(const Engine& e) { return e.script.exec.fault; }

// Stops at the first fault and leaves the rest of v unset, so callers must not use v when this
// returns false.
bool ReadExprs(Engine& e, int32_t* v, int n) {
  for (int i = 0; i < n && !Failed(e); ++i) v[i] = EvalExpr(e);
  return !Failed(e);
}

// Disabling keeps the old value, unlike SetSelectKeyEntry, which zeroes it. The code is not
// checked; callers pass fixed codes or entries of kKeySlots.
void SetKey(Engine& e, int32_t code, bool on, int32_t value) {
  SelectKeyEntry& k = e.text.select.keys[code];
  k.enabled = on;
  if (on) k.value = value;
}

// Tells the user and lets the script go on: the adding commands skip the option and return kNext.
bool TableFull(Engine& e) {
  if (e.text.select.count < kSelectOptions) return false;
  LogWrite(e.log, LogLevel::kWarn, "selection: more than %d options; the option is left out", kSelectOptions);
  ErrorBox(e, "選択肢は 256 個までです", kBoxOk | kBoxIconWarning);
  return true;
}

Flow CmdClearSelect(Engine& e) {
  StepHeader(e);
  // The records themselves stay; each is reset when an option is next added in its place.
  e.text.select.count = 0;
  return Flow::kNext;
}

Flow CmdAddSelectText(Engine& e) {
  StepHeader(e);
  int32_t value = EvalExpr(e);
  const char* text = Failed(e) ? nullptr : ReadStrOperand(e);
  if (Failed(e)) return Flow::kStop;
  // The table is checked only after both operands are read, so a refused option still leaves the
  // script at the next command.
  if (!TableFull(e)) AddSelectText(e, value, text);
  return Flow::kNext;
}

// Takes fifteen operands: value, tab order, the rectangle, then window, x and y for each of the
// three images. The images exist already, so PrepareState skips this kind.
Flow CmdAddSelectPicture(Engine& e) {
  StepHeader(e);
  int32_t v[15];
  if (!ReadExprs(e, v, 15)) return Flow::kStop;
  if (TableFull(e)) return Flow::kNext;
  SelectState& s = e.text.select;
  int32_t n = s.count++;
  SelectOption& o = s.options[n];
  o = SelectOption{};
  o.value = v[0];
  o.kind = kSelectPicture;
  o.tab_order = v[1];
  o.x = v[2];
  o.y = v[3];
  o.width = v[4];
  o.height = v[5];
  o.normal_window = v[6];
  o.normal_x = v[7];
  o.normal_y = v[8];
  o.high_window = v[9];
  o.high_x = v[10];
  o.high_y = v[11];
  o.press_window = v[12];
  o.press_x = v[13];
  o.press_y = v[14];
  // All links lead back to the option itself until set_select_links gives it neighbours.
  o.link_up = o.link_down = o.link_left = o.link_right = n;
  return Flow::kNext;
}

Flow CmdSetSelectLinks(Engine& e) {
  StepHeader(e);
  int32_t v[5];
  if (!ReadExprs(e, v, 5)) return Flow::kStop;
  SelectState& s = e.text.select;
  // The option must have been added already. The links are stored as given, so they may name
  // options that are added later.
  if (v[0] < 0 || v[0] >= s.count) {
    LogWrite(e.log, LogLevel::kWarn, "selection: set_select_links names option %d of %d", v[0], s.count);
    return Flow::kNext;
  }
  SelectOption& o = s.options[v[0]];
  o.link_up = v[1];
  o.link_down = v[2];
  o.link_left = v[3];
  o.link_right = v[4];
  return Flow::kNext;
}

// Measures the text options as Select would place them in the normal state, without drawing.
// Horizontal options of 80 x 20 and 100 x 20 give 100 x 40: the widest width and the summed
// heights. Vertical writing sums the widths and takes the greatest height.
Flow CmdGetSelectSize(Engine& e) {
  StepHeader(e);
  int32_t rw = EvalVarRef(e);
  int32_t rh = Failed(e) ? 0 : EvalVarRef(e);
  if (Failed(e)) return Flow::kStop;
  auto& tab = e.script.vars.table;
  // The first four must keep this order, since they are filled from variables 1005 to 1008 in
  // turn. The speed is only saved and restored.
  const int32_t kept[] = {kVarTextColour, kVarShadowColour, kVarBackColour, kVarTextFlags, kVarTextSpeed};
  int32_t saved[5];
  for (int i = 0; i < 5; ++i) saved[i] = tab[static_cast<size_t>(kept[i])];
  for (int i = 0; i < 4; ++i) tab[static_cast<size_t>(kept[i])] = tab[static_cast<size_t>(1005 + i)];
  // Drops the background bit, as PrepareState does before it measures.
  tab[kVarTextFlags] &= ~4;
  int32_t w = 0, h = 0;
  const bool vertical = e.text.vertical;
  const SelectState& s = e.text.select;
  for (int32_t i = 0; i < s.count; ++i) {
    if (s.options[i].kind != kSelectText) continue;
    char* buf = e.script.vars.work_buffer;
    ExpandString(e, buf, kWorkBufferSize, s.options[i].source.c_str(), kExpandFileName);
    Extent x = MeasureString(e, buf);
    if (!vertical) {
      w = std::max(w, x.w);
      h += x.h;
    } else {
      w += x.w;
      h = std::max(h, x.h);
    }
  }
  // Restored before the results are stored; the other way round, a result variable that is one of
  // these five would lose its new value.
  for (int i = 0; i < 5; ++i) tab[static_cast<size_t>(kept[i])] = saved[i];
  SetVar(e, rw, w);
  SetVar(e, rh, h);
  return Failed(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdSelect(Engine& e) {
  StepHeader(e);
  int32_t result = EvalVarRef(e);
  int32_t v[6];
  if (Failed(e) || !ReadExprs(e, v, 6)) return Flow::kStop;
  // v[0] holds the flags, followed by window, x, y, width and height. A selection that cannot be
  // prepared stops the engine.
  if (!Select(e, result, v[0], v[1], v[2], v[3], v[4], v[5])) {
    ErrorBox(e, "初期化に失敗しました(Select)", kBoxOk | kBoxIconWarning);
    FatalStop(e);
    return Flow::kStop;
  }
  // Bit 1 makes the script wait for a choice. Flags 1 only draws the options and goes on, flags 3
  // draws them and enters the selection mode, and flags 2 enters the mode without preparing
  // anything.
  if (!(v[0] & 2)) return Flow::kNext;
  if (!PushMode(e, RunModeId::kSelection)) return Flow::kStop;
  // A press that is already down is reported as the main window reports a
  // press under click-on-press: down and up at once.
  if (e.runtime.click_on_press && e.host.events->KeyIsDown(e.runtime.window.primary_button)) {
    int32_t x = 0, y = 0;
    PointerIn(e, kMainWindow, &x, &y);
    PrimaryDown(e, kMainWindow, x, y);
    PrimaryUp(e, kMainWindow, x, y);
  }
  return Flow::kYield;
}

Flow CmdSetSelectEnter(Engine& e) {
  StepHeader(e);
  int32_t v = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  // The first button and Return are set together, so a click and the key carry the same value.
  SetKey(e, 1, true, v);
  SetKey(e, 13, true, v);
  return Flow::kNext;
}

Flow CmdClearSelectEnter(Engine& e) {
  StepHeader(e);
  SetKey(e, 1, false, 0);
  SetKey(e, 13, false, 0);
  return Flow::kNext;
}

Flow CmdSetSelectCancel(Engine& e) {
  StepHeader(e);
  int32_t v = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  // The second button and Escape are set as a pair in the same way.
  SetKey(e, 2, true, v);
  SetKey(e, 27, true, v);
  return Flow::kNext;
}

Flow CmdClearSelectCancel(Engine& e) {
  StepHeader(e);
  SetKey(e, 2, false, 0);
  SetKey(e, 27, false, 0);
  return Flow::kNext;
}

Flow CmdSetSelectKey(Engine& e) {
  StepHeader(e);
  int32_t v[2];
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  // The script gives a slot, not a key code: slot 3 is code 27, Escape, and slot 10 is code 96,
  // keypad 0. Slots past the table are ignored, and the script goes on.
  if (v[0] >= 0 && v[0] < static_cast<int32_t>(std::size(kKeySlots))) SetKey(e, kKeySlots[v[0]], true, v[1]);
  return Flow::kNext;
}

Flow CmdClearSelectKey(Engine& e) {
  StepHeader(e);
  int32_t slot = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  if (slot >= 0 && slot < static_cast<int32_t>(std::size(kKeySlots))) SetKey(e, kKeySlots[slot], false, 0);
  return Flow::kNext;
}

Flow CmdGetSelectCurrent(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  if (Failed(e)) return Flow::kStop;
  const SelectState& s = e.text.select;
  // Stores the option's value, not its index. The variable keeps its content when there is no
  // current option.
  if (s.current >= 0 && s.current < s.count) SetVar(e, r, s.options[s.current].value);
  return Failed(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdSetSelectWarp(Engine& e) {
  StepHeader(e);
  int32_t v = EvalExpr(e);
  if (Failed(e)) return Flow::kStop;
  // Read by Select when it places the highlight, so it has to be set before that command.
  e.text.select.warp = v;
  return Flow::kNext;
}

Flow CmdGetSelectInput(Engine& e) {
  StepHeader(e);
  int32_t r = EvalVarRef(e);
  if (Failed(e)) return Flow::kStop;
  SetVar(e, r, e.script.events.last_select_input);
  return Failed(e) ? Flow::kStop : Flow::kNext;
}

// The handlers are local to this namespace and are reached from outside through this table, so a
// new command needs a row here.
const CommandBinding kSelectRows[] = {
    {"clear_select", CmdClearSelect},
    {"add_select_text", CmdAddSelectText},
    {"select", CmdSelect},
    {"get_select_size", CmdGetSelectSize},
    {"add_select_picture", CmdAddSelectPicture},
    {"set_select_cancel", CmdSetSelectCancel},
    {"clear_select_cancel", CmdClearSelectCancel},
    {"set_select_links", CmdSetSelectLinks},
    {"set_select_enter", CmdSetSelectEnter},
    {"clear_select_enter", CmdClearSelectEnter},
    {"set_select_key", CmdSetSelectKey},
    {"clear_select_key", CmdClearSelectKey},
    {"get_select_current", CmdGetSelectCurrent},
    {"set_select_warp", CmdSetSelectWarp},
    {"get_select_input", CmdGetSelectInput},
};

}  // namespace

// The span refers to a static table and stays valid for the whole run.
std::span<const CommandBinding> SelectCommandBindings() { return kSelectRows; }
