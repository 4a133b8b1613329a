// Shell integration: Program Manager groups, special folders, shortcuts,
// ShellExecute, win.ini and system parameters (0x04a, 0x0c7, 0x0c8,
// 0x0db-0x0dd), all inside the sandbox (docs/sandbox.md).
#include <string>

#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/str_store.h"
#include "storage/file_access.h"
#include "system/desktop_entries.h"
#include "system/launch_plan.h"
#include "system/progman.h"
#include "system/win_ini.h"
#include "system/world_dirs.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;
// The cap for longer text: Program Manager lists, win.ini values and parameter strings. Names and
// paths use kNameBuffer.
constexpr size_t kTextBuffer = 4096;

// ExpandString fills a fixed buffer with a C string, so the string is first made cap bytes long
// and then cut at the first NUL. The string's own terminator bounds that search even if the buffer
// is full.
std::string Expand(Engine& e, const char* src, size_t cap = kNameBuffer) {
  std::string buf(cap, '\0');
  ExpandString(e, buf.data(), cap, src, kExpandFileName);
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

// Retry repeats op, Cancel is the fatal stop.
template <typename Op>
Flow Retrying(Engine& e, const char* text, Op op) {
  // op runs at least once and again after each Retry. It works on strings expanded beforehand, so
  // unlike run_program a Retry does not read the variables again.
  while (!op()) {
    if (ErrorBox(e, text, kWarnRetry) != kIdRetry) {
      FatalStop(e);
      return Flow::kStop;
    }
  }
  // op can report success and still have raised a fault, which must stop the script.
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdProgmanCommand(Engine& e) {
  StepHeader(e);
  const char* src = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  std::string text = Expand(e, src, kTextBuffer);
  return Retrying(e, "Program Manager の起動に失敗しました", [&] {
    // The exchange is modal: nothing runs while it lasts.
    const bool halted = PushModeKeep(e, RunModeId::kHalt);
    bool ok = ProgmanExecute(e, text);
    // Popped only if the push took effect, and before any error box opens; a Retry pushes the mode
    // again.
    if (halted) static_cast<void>(PopMode(e));
    return ok;
  });
}

Flow CmdGetSpecialFolder(Engine& e) {
  StepHeader(e);
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  int32_t csidl = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  std::string path = SpecialFolder(e, csidl);
  // A folder that is unknown or cannot be created is no error for the script: it gets an empty
  // string and runs on.
  if (path.empty() || !MakeWorldDir(e, path)) {
    LogWrite(e.log, LogLevel::kInfo, "get_special_folder: folder 0x%x has no path here", static_cast<unsigned>(csidl));
    path.clear();
  }
  StoreStrVar(e, sv, off, path);
  return Flow::kNext;
}

// The link's name without its folders and its extension: the entry's title.
std::string LinkTitle(const std::string& link) {
  size_t cut = FindLastBackslash(link);
  std::string name = cut == std::string::npos ? link : link.substr(cut + 1);
  size_t dot = name.rfind('.');
  // `C:\Game\Start.lnk` gives `Start`, while a name that only begins with a dot, such as `.lnk`,
  // stays whole. A plain byte search will do for the dot, because 0x2E is never the second byte of
  // a CP932 character, whereas the backslash's 0x5C can be.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool MakeShortcut(Engine& e, const std::string& target, const std::string& link) {
  // The quotes keep a target with spaces in one piece when the command line is split.
  LaunchPlan plan = PlanLaunch(e, "\"" + target + "\"", std::string());
  // Unlike a refused AddItem, a refusal here counts as failure, so the player sees the
  // Retry/Cancel box.
  if (plan.kind == LaunchKind::kRefused) {
    LogWrite(e.log, LogLevel::kWarn, "make_shortcut: %s", plan.reason.c_str());
    return false;
  }
  // The link's path is the entry's key. The `link:` prefix keeps it apart from the `progman:`
  // keys, so deleting a group does not touch shortcuts.
  if (!AddDesktopEntry(e, "link:" + link, LinkTitle(link), EntryExec(e, plan))) return false;
  // The link itself, inside the game's world, so that scripts find it.
  std::string body = "[qelbo shortcut]\r\n" + target + "\r\n";
  WriteWholeFile(e, link.c_str(), body.data(), static_cast<uint32_t>(body.size()), false);
  return true;
}

Flow CmdMakeShortcut(Engine& e) {
  StepHeader(e);
  const char* t = ReadStrOperand(e);
  const char* l = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  std::string target = Expand(e, t), link = Expand(e, l);
  return Retrying(e, "short cut の作成に失敗しました", [&] { return MakeShortcut(e, target, link); });
}

Flow CmdShellExecute(Engine& e) {
  StepHeader(e);
  const char* v = ReadStrOperand(e);
  const char* f = ReadStrOperand(e);
  // Not used, but it must be evaluated so that the script position ends up behind the whole
  // command.
  int32_t show = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  (void)show;
  // The verb is kept as written for the log; only the copy is folded for the comparison. An empty
  // verb counts as open.
  std::string verb = Expand(e, v), file = Expand(e, f);
  std::string lower = verb;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  // Only opening is a verb the desktop can carry out; the result is not
  // reported to the script.
  if (!lower.empty() && lower != "open") {
    LogWrite(e.log, LogLevel::kWarn, "shell_execute: verb %s refused", Cp932ToUtf8(verb).c_str());
    return Flow::kNext;
  }
  // Quoted so that a name such as `my notes.txt` remains one argument. No Retry box follows a
  // failure, in contrast to run_program.
  RunLaunchPlan(e, PlanLaunch(e, "\"" + file + "\"", std::string()), "shell_execute");
  return Flow::kNext;
}

Flow CmdWriteWinIni(Engine& e) {
  StepHeader(e);
  const char* s = ReadStrOperand(e);
  const char* k = ReadStrOperand(e);
  const char* v = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  // Only the value gets the larger buffer; section and key are held to the length of a name.
  std::string section = Expand(e, s), key = Expand(e, k), value = Expand(e, v, kTextBuffer);
  return Retrying(e, "win.ini file への書き込みが出来ません", [&] { return WriteWinIni(e, section, key, value); });
}

// The desktop is the player's: a parameter is answered and never applied.
Flow CmdSetSystemParameter(Engine& e) {
  StepHeader(e);
  int32_t action = EvalExpr(e);
  int32_t number = EvalExpr(e);
  const char* t = ReadStrOperand(e);
  int32_t flags = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // The operands are read and the text expanded although nothing is applied, so bad operands still
  // fault and the log shows what the script asked for.
  std::string text = Expand(e, t, kTextBuffer);
  LogWrite(e.log, LogLevel::kInfo, "set_system_parameter: action 0x%x (%d, \"%s\", flags 0x%x) not applied",
           static_cast<unsigned>(action), number, Cp932ToUtf8(text).c_str(), static_cast<unsigned>(flags));
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"progman_command", CmdProgmanCommand}, {"get_special_folder", CmdGetSpecialFolder},
    {"make_shortcut", CmdMakeShortcut},     {"shell_execute", CmdShellExecute},
    {"write_win_ini", CmdWriteWinIni},      {"set_system_parameter", CmdSetSystemParameter},
};

}  // namespace

// The table has static storage, so the returned span stays valid after the call.
std::span<const CommandBinding> ShellCommandBindings() { return kBindings; }
