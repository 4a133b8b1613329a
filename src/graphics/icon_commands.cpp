// icon lib (0x0e0): the icon data block, the option fields, texts and key
// table of selections, and the wait key table. Option and key numbers
// outside their tables do nothing; string variables are checked as the
// string commands check them.
#include <cstring>
#include <vector>

#include "graphics/icon_lib.h"
#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_info.h"
#include "script/command_table.h"
#include "script/fault.h"
#include "script/input.h"
#include "script/operands.h"
#include "script/var_access.h"
#include "text/select.h"

namespace {

// CmdIconLib reads a sub-command byte, has FindSubHandler look up the handler, and hands control
// to it; the handler then reads its own operands from the same instruction. A fault while reading
// ends in kStop before any state is changed. Icon words pass through StoreWords and selection
// texts through WriteText, and both check the full length before they copy. An option number
// outside the table is only logged, and the program continues.
constexpr const char* kTooHigh = "_set_icon_data 番号が高すぎますす (_set_icon_data)";

// Reading ends at the first fault and the later elements of v keep their old values, so callers
// must not use v when this returns false.
bool ReadExprs(Engine& e, int32_t* v, int n) {
  for (int i = 0; i < n && !Faulted(e); ++i) v[i] = EvalExpr(e);
  return !Faulted(e);
}

void LogBadOption(Engine& e, const char* command, int32_t option) {
  LogWrite(e.log, LogLevel::kWarn, "icon library: %s names option %d, outside the table", command, option);
}

Flow CmdSetSelectWarp(Engine& e) {
  int32_t v[3] = {};
  if (!ReadExprs(e, v, 3)) return Flow::kStop;
  if (!SetSelectWarpTarget(e, v[0], v[1], v[2])) LogBadOption(e, "_set_select_warp", v[0]);
  return Flow::kNext;
}

Flow CmdIconAlloc(Engine& e) {
  int32_t size = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // The operand is already consumed, so a retry asks for the same size again. The loop ends only
  // when the allocation succeeds or the user declines to retry.
  while (!IconAlloc(e, size)) {
    if (ErrorBox(e, "IconAllocに失敗しました", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
  return Flow::kNext;
}

// Stores the words up to the end of the instruction from word `index`;
// every word must fit, not only the first. The index after the last word.
bool StoreWords(Engine& e, int32_t index, int64_t* next) {
  // The words are gathered here first, so a fault halfway through the list, or a list that is too
  // long, leaves the icon block unchanged.
  std::vector<int32_t> words;
  while (HasMoreOperands(e)) {
    words.push_back(EvalExpr(e));
    if (Faulted(e)) return false;
  }
  IconState& ic = e.graphics.icons;
  // The index counts words, not bytes: index 10 with three words fills 10 to 12 and sets next to
  // 13. The check also runs for an empty list, so a bad index faults even when there is nothing to
  // store.
  if (!IconRangeFits(ic, index, static_cast<int64_t>(words.size()))) {
    ScriptFault(e, kTooHigh);
    return false;
  }
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!words.empty()) std::memcpy(ic.data.get() + index, words.data(), words.size() * sizeof(int32_t));
  *next = int64_t{index} + static_cast<int64_t>(words.size());
  return true;
}

Flow CmdSetIconData(Engine& e) {
  int32_t index = EvalExpr(e);
  int64_t next = 0;
  if (Faulted(e) || !StoreWords(e, index, &next)) return Flow::kStop;
  return Flow::kNext;
}

// The variable holds the write position and is moved past the stored words, so repeated calls add
// to the block one after another: 10 becomes 13 after three words. Without words it is not
// written. It changes only after the store succeeded.
Flow CmdAppendIconData(Engine& e) {
  int32_t var = EvalVarRef(e);
  int32_t index = Faulted(e) ? 0 : GetVar(e, var);
  int64_t next = 0;
  if (Faulted(e) || !StoreWords(e, index, &next)) return Flow::kStop;
  // next lies inside the block, so it fits 32 bits.
  if (next != index) SetVar(e, var, static_cast<int32_t>(next));
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// The value is taken by the caller before the variable operand is evaluated.
Flow StoreValue(Engine& e, int32_t value) {
  int32_t var = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, var, value);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdGetSelectCount(Engine& e) { return StoreValue(e, e.text.select.count); }
Flow CmdGetSelectCurrent(Engine& e) { return StoreValue(e, e.text.select.current); }

// Writes text with its NUL at table byte `at`, when all of it fits.
bool WriteText(Engine& e, int64_t at, const char* text) {
  const size_t len = std::strlen(text);
  // The extra byte is for the NUL: "abc" needs four. When the text doesn't fit, nothing is
  // written, not even a shortened part, and both callers stop.
  if (!TableBytesFit(e, at, static_cast<int64_t>(len) + 1)) return false;
  // memmove, because it stays correct if the text overlaps its destination.
  std::memmove(TableBytes(e) + at, text, len + 1);
  return true;
}

// _get_select_text(_raw): string variable, offset, option.
template <bool kExpand>
Flow CmdGetSelectText(Engine& e) {
  int32_t v[3] = {};
  if (!ReadExprs(e, v, 3)) return Flow::kStop;
  int64_t at = 0;
  // The text's length is not known yet; WriteText checks the room for it later.
  if (!StrVarBytes(e, v[0], v[1], 0, &at)) return Flow::kStop;
  const char* text = SelectOptionText(e, v[2], kExpand);
  if (!text) {
    LogBadOption(e, kExpand ? "_get_select_text" : "_get_select_text_raw", v[2]);
    return Flow::kNext;
  }
  return WriteText(e, at, text) ? Flow::kNext : Flow::kStop;
}

// _add_select_text(_raw): string variable, option; appended after its string.
template <bool kExpand>
Flow CmdAddSelectText(Engine& e) {
  int32_t v[2] = {};
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  int64_t base = 0;
  if (!StrVarStart(e, v[0], &base)) return Flow::kStop;
  const char* text = SelectOptionText(e, v[1], kExpand);
  if (!text) {
    LogBadOption(e, kExpand ? "_add_select_text" : "_add_select_text_raw", v[1]);
    return Flow::kNext;
  }
  // Writing starts on the old string's NUL and so replaces it: with base 100 and a length of 5 the
  // new text begins at byte 105.
  return WriteText(e, base + static_cast<int64_t>(TableStrLen(e, base)), text) ? Flow::kNext : Flow::kStop;
}

Flow CmdClearSelectKeys(Engine& e) {
  ClearSelectKeys(e);
  return Flow::kNext;
}

Flow CmdGetSelectRect(Engine& e) {
  int32_t option = EvalExpr(e);
  int32_t vars[4] = {};
  // All four variables are read before the option is checked, so a bad option number still leaves
  // the instruction fully consumed and the variables as they were.
  for (int i = 0; i < 4 && !Faulted(e); ++i) vars[i] = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  const SelectOption* o = SelectOptionAt(e, option);
  if (!o) {
    LogBadOption(e, "_get_select_rect", option);
    return Flow::kNext;
  }
  const int32_t values[4] = {o->x, o->y, o->width, o->height};
  // Stored in the order x, y, width, height; if a variable is named twice, the later value
  // remains. A fault partway leaves the earlier ones set.
  for (int i = 0; i < 4 && !Faulted(e); ++i) SetVar(e, vars[i], values[i]);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Shares SetSelectKeyEntry with CmdResetSelectKey, which passes false and 0 where this passes true
// and the script's value.
Flow CmdSetSelectKey(Engine& e) {
  int32_t v[2] = {};
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  SetSelectKeyEntry(e, v[0], true, v[1]);
  return Flow::kNext;
}

Flow CmdResetSelectKey(Engine& e) {
  int32_t key = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  SetSelectKeyEntry(e, key, false, 0);
  return Flow::kNext;
}

Flow CmdClearWaitKeys(Engine& e) {
  ClearWaitKeys(e);
  return Flow::kNext;
}

Flow CmdSetWaitKey(Engine& e) {
  int32_t v[2] = {};
  if (!ReadExprs(e, v, 2)) return Flow::kStop;
  SetWaitKey(e, v[0], v[1]);
  return Flow::kNext;
}

// A row takes effect only if the command table knows its name with "icon_lib." in front; the
// sub-command number comes from there, so the order of rows carries no meaning.
const CommandBinding kIconLibRows[] = {
    {"_set_select_warp", CmdSetSelectWarp},       {"_icon_alloc", CmdIconAlloc},
    {"_set_icon_data", CmdSetIconData},           {"_append_icon_data", CmdAppendIconData},
    {"_get_select_count", CmdGetSelectCount},     {"_get_select_current", CmdGetSelectCurrent},
    {"_get_select_text", CmdGetSelectText<true>}, {"_get_select_text_raw", CmdGetSelectText<false>},
    {"_add_select_text", CmdAddSelectText<true>}, {"_add_select_text_raw", CmdAddSelectText<false>},
    {"_clear_select_keys", CmdClearSelectKeys},   {"_get_select_rect", CmdGetSelectRect},
    {"_set_select_key", CmdSetSelectKey},         {"_reset_select_key", CmdResetSelectKey},
    {"_clear_wait_keys", CmdClearWaitKeys},       {"_set_wait_key", CmdSetWaitKey},
};

// The handler of an icon lib sub-command, by its row's name.
CommandHandler FindSubHandler(int sub) {
  for (const CommandBinding& r : kIconLibRows) {
    // A name the command table doesn't know is passed over, and its number then ends as undefined
    // in CmdIconLib.
    const CommandInfo* info = FindCommandByName(std::string("icon_lib.") + r.name);
    if (info && info->sub == sub) return r.handler;
  }
  return nullptr;
}

Flow CmdIconLib(Engine& e) {
  StepHeader(e);
  int sub = ReadByteOperand(e);
  if (Faulted(e)) return Flow::kStop;
  CommandHandler h = FindSubHandler(sub);
  if (!h) {
    ErrorBox(e, "icon lib:未定義命令です", kBoxOk | kBoxIconWarning);
    // Without a handler nothing has read the operands, so they are skipped here to reach the next
    // instruction.
    SkipRestOfInstruction(e);
    return Flow::kNext;
  }
  return h(e);
}

const CommandBinding kBindings[] = {
    {"icon_lib", CmdIconLib},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const CommandBinding> IconCommandBindings() { return kBindings; }
