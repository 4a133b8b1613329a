/*
 * Fills in dialog descriptions and runs them through the host while the program halts. The text
 * and folder inputs differ only in resource number and the browse option, and share RunInput. That
 * function and the about box both end in RunDialog, which handles the halt mode and reduces the
 * answer to OK or Cancel. Flushing the input afterwards is left to the caller, through
 * AfterModalDialog.
 */
#include "text/dialogs.h"

#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/input.h"
#include "storage/file_access.h"

namespace {

constexpr int kPromptControl = 1012;
constexpr int kEditControl = 1010;
constexpr int kVersionControl = 1013;

bool RunInput(Engine& e, int resource, const TextInputTexts& texts, std::string* text, size_t max_bytes,
              const std::function<void(const std::string&)>& changed, bool browse) {
  DialogSpec spec;
  spec.resource = resource;
  spec.caption = texts.caption;
  spec.ok_text = texts.ok_text;
  spec.cancel_text = texts.cancel_text;
  DialogControl prompt;
  prompt.kind = DialogControlKind::kText;
  prompt.id = kPromptControl;
  prompt.text = texts.prompt;
  spec.controls.push_back(prompt);
  DialogControl edit;
  edit.kind = DialogControlKind::kEdit;
  edit.id = kEditControl;
  edit.max_bytes = max_bytes;
  edit.text = text->substr(0, Cp932FitBytes(*text, max_bytes));
  edit.browse = browse;
  // The order matters: the prompt is control 0 and the edit control 1, and the result is read back
  // by that index.
  spec.controls.push_back(edit);
  if (browse) {
    spec.browse_title = Utf8ToCp932("请指定目录。");
    spec.list_folders = [&e](const std::string& folder) { return Files(e).ListFolders(folder); };
  }
  // The reference to changed holds because spec is local and the dialog runs before RunInput
  // returns.
  spec.on_change = [&changed, max_bytes](DialogSpec& s, size_t index) {
    DialogControl& c = s.controls[index];
    if (c.kind != DialogControlKind::kEdit) return;
    // A host that lets more through is held to the limit here.
    c.text.resize(Cp932FitBytes(c.text, max_bytes));
    if (changed) changed(c.text);
  };
  bool ok = RunDialog(e, spec) == kIdOk;
  DialogControl& result = spec.controls[1];
  result.text.resize(Cp932FitBytes(result.text, max_bytes));
  *text = result.text;
  // The edited text has been stored whatever the answer, so a caller that must undo a Cancel keeps
  // its own copy.
  return ok;
}

// The first line of the version file (setting 12), cut at a control
// character and at 256 bytes; empty when there is none.
std::string VersionText(Engine& e) {
  const char* name = e.runtime.settings.version_file.c_str();
  // An empty name starts with its terminating zero, so the same test catches it.
  if (static_cast<uint8_t>(name[0]) < 0x20 || !ExistsOnDisk(e, name)) return {};
  char buf[257] = {};
  if (!ReadFileInto(e, name, buf, 256, 0, 256)) return {};
  std::string line;
  // The cast keeps CP932 bytes from 0x80 up, negative where char is signed, from passing for
  // control characters.
  for (int i = 0; i < 256 && static_cast<uint8_t>(buf[i]) >= 0x20; ++i) line += buf[i];
  return line;
}

}  // namespace

void AboutDialog(Engine& e) {
  DialogSpec spec;
  spec.resource = kDialogAbout;
  spec.caption = Utf8ToCp932("版本信息     ");
  spec.has_cancel = false;
  DialogControl text;
  text.id = kVersionControl;
  text.text = VersionText(e);
  if (text.text.empty()) text.text = "qelbo " QELBO_VERSION;
  spec.controls.push_back(text);
  RunDialog(e, spec);
}

int RunDialog(Engine& e, DialogSpec& spec) {
  // A full stack has shown its box and stopped the program; the dialog still
  // shows, as a box would.
  const bool halted = e.runtime.modes.top + 1 < kModeStackSize && PushMode(e, RunModeId::kHalt);
  int answer = e.host.boxes->Dialog(spec);
  // Popped only when the push succeeded, or the entry of another mode would be removed.
  if (halted) static_cast<void>(PopMode(e));
  // Whatever else the host returns counts as Cancel.
  if (answer != kIdOk) answer = kIdCancel;
  LogWrite(e.log, LogLevel::kDebug, "dialog %d: %s", spec.resource, answer == kIdOk ? "ok" : "cancel");
  return answer;
}

void AfterModalDialog(Engine& e) {
  FlushInput(e);
  // An overflow has stopped the program already.
  static_cast<void>(PushReleaseWait(e, RunModeId::kBoxRelease));
}

bool InputTextDialog(Engine& e, const TextInputTexts& texts, std::string* text, size_t max_bytes,
                     const std::function<void(const std::string&)>& changed) {
  return RunInput(e, kDialogTextInput, texts, text, max_bytes, changed, false);
}

bool InputFolderDialog(Engine& e, const TextInputTexts& texts, std::string* text, size_t max_bytes,
                       const std::function<void(const std::string&)>& changed) {
  return RunInput(e, kDialogFolderInput, texts, text, max_bytes, changed, true);
}
