// Directories and files of the game's world (0x03d-0x046): the virtual
// Windows, system, current and executable directories, the current
// directory, directories made and removed, find_file, copy_file and
// delete_file.
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/str_store.h"
#include "storage/current_dir.h"
#include "storage/file_access.h"
#include "storage/file_search.h"
#include "system/world_dirs.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;

Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

// The retry convention: the game name (CP932) and the engine's text.
template <typename Op>
Flow Retrying(Engine& e, const char* name, const char* text, Op op) {
  // op runs at least once and again after each Retry, so it must bear being repeated after a
  // failure. Any other answer ends in FatalStop. A fault is looked at only once op has succeeded.
  while (!op()) {
    if (ErrorBox2(e, name, text, kWarnRetry) != kIdRetry) return Stop(e);
  }
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// Shared body of the two commands that differ only in the directory function. The operands are
// read in script order, and the one fault check after them comes before any effect, so a bad
// operand creates no directory.
template <std::string (*kDir)(const Engine&)>
Flow GetDir(Engine& e) {
  StepHeader(e);
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  int32_t size = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  std::string dir = kDir(e);
  // A script writes "there": the directory exists in its world.
  MakeWorldDir(e, dir);
  // A size of zero or less stores nothing, yet the command succeeds and the directory has been
  // made.
  if (size > 0) StoreStrVar(e, sv, off, dir, size);
  return Flow::kNext;
}

Flow CmdGetWindowsDir(Engine& e) { return GetDir<WindowsDir>(e); }
Flow CmdGetSystemDir(Engine& e) { return GetDir<SystemDir>(e); }

Flow CmdGetCurrentDir(Engine& e) {
  StepHeader(e);
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  int32_t size = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  char dir[kNameBuffer];
  // Works on a local copy because StripBackslash edits its buffer in place.
  CopyName(dir, sizeof dir, CurrentDirName(e).c_str());
  StripBackslash(dir);
  if (size > 0) StoreStrVar(e, sv, off, dir, size);
  return Flow::kNext;
}

// Takes no size operand, unlike get_current_dir, so the string is stored without a limit from the
// script.
Flow CmdGetExeDir(Engine& e) {
  StepHeader(e);
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  char dir[kNameBuffer];
  // Copied so that stripping the backslash leaves the stored exe_dir as it is.
  CopyName(dir, sizeof dir, e.storage.exe_dir);
  StripBackslash(dir);
  StoreStrVar(e, sv, off, dir);
  return Flow::kNext;
}

// One string operand, expanded, then op on it with the retry text.
template <typename Op>
Flow OnName(Engine& e, const char* text, Op op) {
  StepHeader(e);
  const char* src = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char name[kNameBuffer];
  ExpandString(e, name, sizeof name, src, kExpandFileName);
  // The name is expanded once, so each retry acts on the same name. The lambda may refer to the
  // local buffer because Retrying finishes before this function returns.
  return Retrying(e, name, text, [&] { return op(name); });
}

Flow CmdSetCurrentDir(Engine& e) {
  return OnName(e, " へ Current Directory の移動ができません", [&](const char* n) { return SetCurrentDir(e, n); });
}

Flow CmdMakeDir(Engine& e) {
  return OnName(e, " directory を作成できません", [&](const char* n) {
    DiskFileSystem& fs = Files(e);
    // A directory or file that already has this name counts as a failure and brings up the retry
    // box, so scripts cannot use make_dir as "make if missing".
    return !fs.DirExists(n) && !fs.Exists(n) && fs.MakeDir(n);
  });
}

Flow CmdRemoveDir(Engine& e) {
  return OnName(e, " directory を削除できません", [&](const char* n) { return Files(e).RemoveDir(n); });
}

Flow CmdFindFile(Engine& e) {
  StepHeader(e);
  // The result variable comes before the pattern in the script, so it must be read first.
  int32_t r = EvalVarRef(e);
  const char* src = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char name[kNameBuffer];
  ExpandString(e, name, sizeof name, src, kExpandFileName);
  std::vector<DirEntry> found;
  // Finding nothing is an ordinary answer, 0, and shows no error box.
  SetVar(e, r, MatchPattern(e, name, &found) && !found.empty() ? 1 : 0);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// A whole-file copy of the game's world: the destination replaces its old
// self only when complete.
bool CopyWorldFile(Engine& e, const char* from, const char* to) {
  DiskFileSystem& fs = Files(e);
  int in = fs.Open(from, kFileAccessRead);
  if (in == kInvalidFile) return false;
  int out = fs.Create(to);
  bool ok = out != kInvalidFile;
  std::vector<uint8_t> buf(1u << 16);
  uint64_t size = 0;
  // The size is asked once, and the loop copies that many bytes.
  ok = ok && fs.Size(in, &size);
  for (uint64_t left = size; ok && left > 0;) {
    // With the 65536-byte buffer, a file of 150000 bytes takes three rounds: 65536, 65536 and
    // 18928.
    size_t n = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
    ok = fs.Read(in, buf.data(), n) && fs.Write(out, buf.data(), n);
    left -= n;
  }
  fs.Close(in);
  // With no output file there is nothing to discard; the input has been closed by now on this path
  // too.
  if (out == kInvalidFile) return false;
  if (!ok) {
    fs.Discard(out);
    return false;
  }
  // The result of closing the output is the result of the copy, so a failure at this last step is
  // reported as well.
  return fs.Close(out);
}

Flow CmdCopyFile(Engine& e) {
  StepHeader(e);
  const char* s = ReadStrOperand(e);
  const char* d = ReadStrOperand(e);
  // -2 stands for "no result operand". With the operand the script gets 0 for success or 1 for
  // failure and no box appears; without it a failure asks the user and may stop the engine.
  int32_t result = HasMoreOperands(e) ? EvalVarRef(e) : -2;
  if (Faulted(e)) return Flow::kStop;
  // The monitor's fields serve as the working buffers, so they keep the names after the command
  // ends.
  char* from = e.storage.monitor.copy_file1;
  char* to = e.storage.monitor.copy_file2;
  ExpandString(e, from, kNameBuffer, s, kExpandFileName);
  ExpandString(e, to, kNameBuffer, d, kExpandFileName);
  for (;;) {
    bool ok = CopyWorldFile(e, from, to);
    if (result != -2) {
      SetVar(e, result, ok ? 0 : 1);
      return Faulted(e) ? Flow::kStop : Flow::kNext;
    }
    if (ok) return Flow::kNext;
    if (ErrorBox(e, "CopyFileに失敗しました", kWarnRetry) != kIdRetry) return Stop(e);
  }
}

Flow CmdDeleteFile(Engine& e) {
  StepHeader(e);
  const char* src = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* name = e.system.monitor.delete_file;
  ExpandString(e, name, kNameBuffer, src, kExpandFileName);
  DiskFileSystem& fs = Files(e);
  // A failed attribute change repeats both steps, a failed deletion only itself.
  for (;;) {
    if (!fs.SetReadOnly(name, false)) {
      if (ErrorBox2(e, name, " を削除できません", kWarnRetry) != kIdRetry) return Stop(e);
      continue;
    }
    // Returning from here leaves the outer loop, so the attribute step is not repeated once it has
    // succeeded.
    return Retrying(e, name, " を削除できません", [&] { return fs.Delete(name); });
  }
}

constexpr CommandBinding kBindings[] = {
    {"get_windows_dir", CmdGetWindowsDir},
    {"get_system_dir", CmdGetSystemDir},
    {"get_current_dir", CmdGetCurrentDir},
    {"get_exe_dir", CmdGetExeDir},
    {"set_current_dir", CmdSetCurrentDir},
    {"make_dir", CmdMakeDir},
    {"remove_dir", CmdRemoveDir},
    {"find_file", CmdFindFile},
    {"copy_file", CmdCopyFile},
    {"delete_file", CmdDeleteFile},
};

}  // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const CommandBinding> DirCommandBindings() { return kBindings; }
