// What a click on a monitor does: RegWin edits a variable through the text
// input dialog, WinWin turns a window between real window and memory
// surface.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debug/monitors.h"
#include "graphics/window_table.h"
#include "platform/dialog.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/variables.h"
#include "text/dialogs.h"

namespace {

constexpr size_t kEditBytes = 512;

// atol of the text, held to the 32-bit range a variable has.
int32_t DecimalValue(const std::string& text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void RegWinClick(Engine& e, int64_t var, int32_t column) {
  VarState& v = e.script.vars;
  if (var < 0 || var >= VarCount(v)) return;
  const bool text_edit = column >= kRegCharColumn;
  char prompt[64];
  std::snprintf(prompt, sizeof prompt, text_edit ? "文字列:%.11lldの設定" : "reg:%.11lldの設定",
                static_cast<long long>(var));
  TextInputTexts texts;
  texts.caption = Utf8ToCp932(text_edit ? "レジスターの文字列をセットして下さい" : "レジスターの値をセットして下さい");
  texts.prompt = Utf8ToCp932(prompt);
  texts.ok_text = "OK";
  texts.cancel_text = "CANCEL";
  std::string text;
  // The table stays as it is while the dialog is open; checked again all the same.
  const bool ok = InputTextDialog(e, texts, &text, kEditBytes) && var < VarCount(v);
  if (ok && !text_edit) {
    const int32_t value = DecimalValue(text);
    v.table[static_cast<size_t>(var)] = value;
    LogWrite(e.log, LogLevel::kInfo, "debug: RegWin v[%lld] = %d", static_cast<long long>(var), value);
  } else if (ok) {
    // The text and its zero go from the variable on, cut to the room the
    // table has left there.
    const int64_t at = var * 4;
    const size_t room = static_cast<size_t>(VarByteCount(v) - at);
    const size_t n = Cp932FitBytes(text, room - 1);
    uint8_t* bytes = VarBytes(v);
    std::memcpy(bytes + at, text.data(), n);
    bytes[at + static_cast<int64_t>(n)] = 0;
    LogWrite(e.log, LogLevel::kInfo, "debug: RegWin string at v[%lld] = \"%s\" (%zu bytes)",
             static_cast<long long>(var), Cp932ToUtf8(text.substr(0, n)).c_str(), n);
  } else {
    LogWrite(e.log, LogLevel::kInfo, "debug: RegWin v[%lld] left as it was", static_cast<long long>(var));
  }
  AfterModalDialog(e);
}

void WinWinClick(Engine& e, int32_t n) {
  if (n < 1 || n >= kWindowCount || !WindowInUse(e, n)) return;
  const int to_real = e.graphics.windows[n].type == 1 ? 0 : 1;
  LogWrite(e.log, LogLevel::kInfo, "debug: WinWin window %d to %s", n, to_real ? "real window" : "memory surface");
  // A failure has shown its box and stopped the program.
  static_cast<void>(change_window(e, n, to_real));
}
