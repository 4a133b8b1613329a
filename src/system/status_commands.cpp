// The system status library (0x0e2): engine status, the game's names and
// directories, the run counters, the fixed OS identity, _uninstall_exit.
#include <string>

#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/events.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/str_store.h"
#include "script/sub_commands.h"
#include "system/os_identity.h"
#include "system/uninstall.h"

namespace {

// Used after SetVar, because the store itself can raise a fault that the earlier check could not
// see.
Flow Next(Engine& e) { return Faulted(e) ? Flow::kStop : Flow::kNext; }

// Shared tail of the string getters: the script's operand is the number of the string variable,
// and the text is written from offset 0.
Flow Store(Engine& e, const std::string& s) {
  int32_t n = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  StoreStrVar(e, n, 0, s);
  return Flow::kNext;
}

// The integer counterpart of Store. The caller has read the value before the destination operand
// is evaluated here.
Flow GetValue(Engine& e, int32_t value) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, value);
  return Next(e);
}

// The executable's file name as the game sees it (CP932).
std::string ExeFileName(const Engine& e) {
  const std::string& exe = e.runtime.game.exe_path;
  // Without a known executable the name is made up from the base name, so `GAME` gives `GAME.EXE`.
  if (exe.empty()) return e.runtime.game.base_name + ".EXE";
  // With no slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is taken.
  std::string n = exe.substr(exe.rfind('/') + 1);
  std::string cp = Utf8ToCp932(n);
  // The round trip tells whether CP932 can hold the name. If converting back does not give the
  // same text, the UTF-8 name is returned unconverted.
  return Cp932ToUtf8(cp) == n ? cp : n;
}

Flow CmdGetSystemStatus(Engine& e) {
  int32_t r = EvalVarRef(e);
  int32_t k = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // Any other selector leaves the script's variable as it was and raises no error.
  if (k == 0) SetVar(e, r, e.system.mmx_available);
  return Next(e);
}

Flow CmdSetSystemStatus(Engine& e) {
  int32_t k = EvalExpr(e);
  int32_t v = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // Kept for the scripts that read it back; every copy is the same either way.
  if (k == 0) e.system.mmx_available = v;
  return Flow::kNext;
}

Flow CmdGetCaption(Engine& e) { return Store(e, e.runtime.settings.caption); }
Flow CmdGetInstallDir(Engine& e) { return Store(e, e.storage.install_dir); }
Flow CmdGetCdromDir(Engine& e) { return Store(e, e.storage.cdrom_dir); }
Flow CmdGetExeName(Engine& e) { return Store(e, e.runtime.game.base_name); }
// No separator is added here, so exe_dir has to end with its own.
Flow CmdGetExePath(Engine& e) { return Store(e, std::string(e.storage.exe_dir) + ExeFileName(e)); }
Flow CmdGetContinuousRun(Engine& e) { return GetValue(e, e.script.exec.continuous_run); }
Flow CmdGetPendingEntries(Engine& e) { return GetValue(e, e.script.exec.pending_entries); }
// Reports the same field that `_set_app_active` in the system library writes.
Flow CmdGetAppActive(Engine& e) { return GetValue(e, e.runtime.input_enabled); }

Flow CmdAddPendingEntries(Engine& e) {
  int32_t d = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  // The operand is a difference, so a negative one lowers the counter.
  e.script.exec.pending_entries += d;
  return Flow::kNext;
}

Flow CmdGetOsVersion(Engine& e) {
  int32_t v[4];
  // All four destinations are resolved before the first write. A fault in any of them leaves the
  // variables untouched, and storing one value cannot shift where a later one goes.
  for (int32_t& x : v) x = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  // The build word goes out whole: 0x040A08AE holds 4 and 10 in its high half and 0x08AE, which is
  // 2222, in its low half.
  const int32_t values[4] = {kOsIdentity.major, kOsIdentity.minor, kOsIdentity.build, kOsIdentity.platform};
  for (int i = 0; i < 4; ++i) SetVar(e, v[i], values[i]);
  return Next(e);
}

Flow CmdGetOsCsdVersion(Engine& e) {
  int32_t n = EvalExpr(e);
  int32_t off = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  StoreStrVar(e, n, off, kOsIdentity.csd);
  return Flow::kNext;
}

// The end command's stop, after the uninstall request.
Flow CmdUninstallExit(Engine& e) {
  // This only sets the flag and logs; the entries are removed by UninstallAtShutdown, once the
  // engine shuts down.
  RequestUninstall(e);
  ClearEventRequests(e);
  FatalStop(e);
  return Flow::kStop;
}

constexpr SubCommandRow kSubCommands[] = {
    {"_get_system_status", CmdGetSystemStatus},
    {"_set_system_status", CmdSetSystemStatus},
    {"_get_caption", CmdGetCaption},
    {"_get_install_dir", CmdGetInstallDir},
    {"_get_cdrom_dir", CmdGetCdromDir},
    {"_get_exe_name", CmdGetExeName},
    {"_get_exe_path", CmdGetExePath},
    {"_get_continuous_run", CmdGetContinuousRun},
    {"_add_pending_entries", CmdAddPendingEntries},
    {"_get_pending_entries", CmdGetPendingEntries},
    {"_get_app_active", CmdGetAppActive},
    {"_get_os_version", CmdGetOsVersion},
    {"_get_os_csd_version", CmdGetOsCsdVersion},
    {"_uninstall_exit", CmdUninstallExit},
};

// The rows' handlers do not call StepHeader themselves, unlike stand-alone commands such as
// CmdUninstallSelf. A new row should follow that pattern.
Flow CmdSystemStatusLib(Engine& e) { return RunSubCommand(e, kSubCommands, "system status lib:未定義命令です"); }

Flow CmdUninstallSelf(Engine& e) {
  // In contrast to `_uninstall_exit` the script runs on after the request.
  StepHeader(e);
  RequestUninstall(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"system_status_lib", CmdSystemStatusLib},
    {"uninstall_self", CmdUninstallSelf},
};

}  // namespace

std::span<const CommandBinding> SystemStatusCommandBindings() { return kBindings; }
