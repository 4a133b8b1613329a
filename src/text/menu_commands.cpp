// The menu and dialog commands: menus built by the script, the about box
// and the two text inputs bound to a string variable.
#include <cstring>
#include <string>

#include "platform/box_service.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/var_access.h"
#include "text/dialogs.h"
#include "text/menu_state.h"
#include "text/menus.h"
#include "text/text_commands.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;

// A menu operation that the system's menus could fail at: Retry repeats it,
// Cancel stops the program. A refusal has been logged and the script goes on.
template <typename Op>
Flow Retrying(Engine& e, const char* failure, Op op) {
  // The operation carries operands that were read beforehand, so a retry repeats only the menu
  // change and does not read the script again.
  for (;;) {
    MenuResult r = op();
    if (r != MenuResult::kFailed) return Flow::kNext;
    if (ErrorBox(e, failure, kWarnRetry) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
}

std::string ExpandedText(Engine& e, const char* text) {
  // The work buffer is shared by every expansion, so the result is returned as a copy;
  // InputCommand expands several texts in a row and needs them all. Callers test for a fault
  // afterwards.
  char* buf = e.script.vars.work_buffer;
  ExpandString(e, buf, sizeof e.script.vars.work_buffer, text, kExpandFileName);
  return buf;
}

Flow CmdMenuInsertItem(Engine& e) {
  StepHeader(e);
  // Operands must be read in script order. Separate declarators are evaluated left to right, which
  // the arguments of a single call would not guarantee.
  int32_t menu = EvalExpr(e), pos = EvalExpr(e), flags = EvalExpr(e), id = EvalExpr(e);
  const char* raw = ReadStrOperand(e);
  // Tested before the operands are used, as a fault may have cut the reading short.
  if (Faulted(e)) return Flow::kStop;
  std::string text = ExpandedText(e, raw);
  if (Faulted(e)) return Flow::kStop;
  // Chosen before the insert runs, because MenuInsertItem creates a missing menu. With a missing
  // number the failure can only be in making the menu, with an existing one only in adding the
  // item.
  const char* failure = MenuExists(e, menu) ? "InsertMenuに失敗しました" : "PopupMenu が作れません";
  return Retrying(e, failure, [&] {
    // The id keeps its low 16 bits: 65537 becomes 1.
    return MenuInsertItem(e, menu, pos, static_cast<uint32_t>(flags), static_cast<uint16_t>(id), text);
  });
}

Flow CmdMenuDeleteItem(Engine& e) {
  StepHeader(e);
  int32_t menu = EvalExpr(e), pos = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Retrying(e, "DeleteMenuに失敗しました", [&] { return MenuDeleteItem(e, menu, pos); });
}

Flow CmdMenuInsertPopup(Engine& e) {
  StepHeader(e);
  int32_t menu = EvalExpr(e), pos = EvalExpr(e), flags = EvalExpr(e), sub = EvalExpr(e);
  const char* raw = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  std::string text = ExpandedText(e, raw);
  if (Faulted(e)) return Flow::kStop;
  // Either menu may be missing and is then created by the insert, so the text about adding an item
  // needs both to exist beforehand.
  const char* failure =
      MenuExists(e, menu) && MenuExists(e, sub) ? "InsertMenuに失敗しました" : "PopupMenu が作れません";
  return Retrying(e, failure, [&] { return MenuInsertPopup(e, menu, pos, static_cast<uint32_t>(flags), sub, text); });
}

Flow CmdMenuRemovePopup(Engine& e) {
  StepHeader(e);
  int32_t menu = EvalExpr(e), sub = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  return Retrying(e, "DeleteMenuに失敗しました", [&] { return MenuRemovePopup(e, menu, sub); });
}

Flow CmdMenuCheckItem(Engine& e) {
  StepHeader(e);
  int32_t menu = EvalExpr(e), pos = EvalExpr(e), flags = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // The mask limits the change to the check mark; other bits in the script's flags are ignored.
  return Retrying(e, "CheckMenuItemに失敗しました",
                  [&] { return MenuSetItemFlags(e, menu, pos, kMenuChecked, static_cast<uint32_t>(flags)); });
}

Flow CmdMenuEnableItem(Engine& e) {
  StepHeader(e);
  int32_t menu = EvalExpr(e), pos = EvalExpr(e), flags = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // Both bits are replaced together, so flags with neither of them enable the item again.
  return Retrying(e, "EnableMenuItemに失敗しました", [&] {
    return MenuSetItemFlags(e, menu, pos, kMenuGrayed | kMenuDisabled, static_cast<uint32_t>(flags));
  });
}

Flow CmdMenuRedraw(Engine& e) {
  StepHeader(e);
  // Needed after changes to the bar itself; changes to popups are shown as they are made.
  RedrawMenuBar(e);
  return Flow::kNext;
}

Flow CmdShowAbout(Engine& e) {
  StepHeader(e);
  AboutDialog(e);
  AfterModalDialog(e);
  // Read only after the dialog has returned, since a stop may be requested while it is open.
  return e.runtime.stopping ? Flow::kStop : Flow::kYield;
}

// The inputs: ok, a string variable with an offset and a maximum, then the
// texts. The bound buffer is the max bytes at the offset, all inside the
// table; it follows every edit, cut on a character boundary.
template <bool kFolder>
Flow InputCommand(Engine& e) {
  StepHeader(e);
  // Read as a reference and not as a value, because the result is stored here once the dialog has
  // closed.
  int32_t ok_var = EvalVarRef(e);
  int32_t sv = EvalExpr(e), off = EvalExpr(e), max = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const char* raw[4] = {};
  // The folder form has only a caption and a prompt in the script; its two button texts stay
  // empty.
  for (int i = 0; i < (kFolder ? 2 : 4); ++i) raw[i] = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  TextInputTexts texts;
  std::string* fields[4] = {&texts.caption, &texts.prompt, &texts.ok_text, &texts.cancel_text};
  for (int i = 0; i < (kFolder ? 2 : 4); ++i) {
    *fields[i] = ExpandedText(e, raw[i]);
    if (Faulted(e)) return Flow::kStop;
  }
  int64_t at = 0;
  // Has to succeed before the table is touched: the reads and writes below use this offset without
  // another check. A negative maximum counts as 0.
  if (!StrVarBytes(e, sv, off, max > 0 ? max : 0, &at)) return Flow::kStop;
  // The edit holds max - 1 bytes and the end of the text.
  size_t room = max > 1 ? static_cast<size_t>(max) - 1 : 0;
  uint8_t* buf = TableBytes(e) + at;
  size_t len = TableStrLen(e, at);
  // The dialog starts with the variable's present text, cut to the room: a maximum of 10 allows 9
  // bytes.
  std::string text(reinterpret_cast<const char*>(buf), len < room ? len : room);
  auto follow = [&](const std::string& s) {
    // With an empty range there is no byte even for the terminator. With a maximum of 8, at most 7
    // bytes are copied and the NUL lands at index 7 or earlier.
    if (max <= 0) return;
    size_t n = s.size() < room ? s.size() : room;
    std::memcpy(TableBytes(e) + at, s.data(), n);
    TableBytes(e)[at + n] = 0;
  };
  bool ok = kFolder ? InputFolderDialog(e, texts, &text, room, follow) : InputTextDialog(e, texts, &text, room, follow);
  // Done whatever the dialog returned, so the variable ends up with the text as the dialog left
  // it, after a cancel too.
  follow(text);
  SetVar(e, ok_var, ok ? 1 : 0);
  AfterModalDialog(e);
  if (Faulted(e) || e.runtime.stopping) return Flow::kStop;
  return Flow::kYield;
}

Flow CmdInputFolder(Engine& e) { return InputCommand<true>(e); }
Flow CmdInputText(Engine& e) { return InputCommand<false>(e); }

constexpr CommandBinding kBindings[] = {
    {"menu_insert_item", CmdMenuInsertItem},
    {"menu_delete_item", CmdMenuDeleteItem},
    {"menu_insert_popup", CmdMenuInsertPopup},
    {"menu_remove_popup", CmdMenuRemovePopup},
    {"menu_check_item", CmdMenuCheckItem},
    {"menu_enable_item", CmdMenuEnableItem},
    {"menu_redraw", CmdMenuRedraw},
    {"show_about", CmdShowAbout},
    {"input_folder", CmdInputFolder},
    {"input_text", CmdInputText},
};

}  // namespace

// The span points at an array with static storage, so it stays valid while the program runs.
std::span<const CommandBinding> MenuCommandBindings() { return kBindings; }
