// The file/time library (0x0e3): file times, the file search, archive
// member copies, text-line files, full-width text and short paths.
#include <cstring>
#include <string>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/str_store.h"
#include "script/sub_commands.h"
#include "storage/archive.h"
#include "storage/file_access.h"
#include "storage/file_search.h"
#include "storage/file_times.h"
#include "storage/full_width.h"
#include "storage/load_file.h"
#include "storage/member_copy.h"

namespace {

Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

// Ends a command after its last store: a fault raised while storing results stops the script here.
Flow Next(Engine& e) { return Faulted(e) ? Flow::kStop : Flow::kNext; }

// dst must have room for kNameBuffer bytes, because that is the limit handed to ExpandString
// whatever the caller's buffer is.
void ExpandName(Engine& e, char* dst, const char* src) { ExpandString(e, dst, kNameBuffer, src, kExpandFileName); }

// Repeats op while the player answers Retry to "<sub> が失敗しました";
// Cancel is the fatal stop.
template <typename Op>
Flow Retrying(Engine& e, const char* sub, Op op) {
  // Each Retry runs op again from its start, so op must not depend on state left behind by a
  // failed attempt.
  while (!op()) {
    std::string text = std::string(sub) + " が失敗しました";
    if (ErrorBox(e, text.c_str(), kBoxRetryCancel | kBoxIconWarning) != kIdRetry) return Stop(e);
  }
  return Next(e);
}

// The numbers of the eight script variables that receive a time, in operand order; the values
// themselves are written later by StoreTime.
struct TimeVars {
  int32_t v[8];
};

// Reads all eight references before looking for a fault, so the caller has a single check to make
// and must not use t when this returns false.
bool ReadTimeVars(Engine& e, TimeVars* t) {
  for (int32_t& v : t->v) v = EvalVarRef(e);
  return !Faulted(e);
}

// The weekday comes third, before the day of the month. CmdSetFileTime takes its operands in the
// same order, so a time read by one command can be passed straight to the other.
void StoreTime(Engine& e, const TimeVars& t, const CivilTime& c) {
  const int32_t values[8] = {c.year, c.month, c.day_of_week, c.day, c.hour, c.minute, c.second, c.millisecond};
  for (int i = 0; i < 8; ++i) SetVar(e, t.v[i], values[i]);
}

// Searches the data directories through DataFileInfo and accepts a directory as well as a file,
// unlike CmdSetFileTime.
bool DiskWriteTime(Engine& e, const char* name, CivilTime* out) {
  FileInfo info;
  if (!DataFileInfo(e, name, &info)) return false;
  *out = LocalTime(e, info.write_s, info.write_ns);
  return true;
}

// Needs an entry in the archive index; a negative index means the name is not there, and the
// caller then counts the attempt as failed.
bool MemberWriteTime(Engine& e, const char* name, CivilTime* out) {
  int index = FindArchiveEntry(e, name);
  if (index < 0) return false;
  *out = MemberTime(e, index);
  return true;
}

// Sub-commands 1, 15 and 16: disk first, the archive only, the disk only.
template <bool kDisk, bool kArchive>
Flow GetTime(Engine& e, const char* sub) {
  // The operands are the eight variables first and then the name. Nothing is stored until a time
  // has been found, so a Cancel leaves the script's variables as they were.
  TimeVars t;
  if (!ReadTimeVars(e, &t)) return Flow::kStop;
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.load_reg;
  ExpandName(e, buf, name);
  CivilTime c;
  // The flags short-circuit: with both set the archive is asked when the disk has no such name,
  // and a cleared flag skips its source altogether. c is filled by whichever source succeeds.
  Flow f = Retrying(e, sub,
                    [&] { return (kDisk && DiskWriteTime(e, buf, &c)) || (kArchive && MemberWriteTime(e, buf, &c)); });
  if (f != Flow::kNext) return f;
  StoreTime(e, t, c);
  return Next(e);
}

// Reads file bytes straight into the script's variable table, starting at variable `first`, with
// no copy in between.
Flow CmdReadFile(Engine& e) {
  int32_t first = EvalVarRef(e);
  int32_t skip = EvalExpr(e);
  int32_t maximum = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.load_reg;
  ExpandName(e, buf, name);
  auto& table = e.script.vars.table;
  // The check must come before the pointer arithmetic below: a negative number or one past the
  // table's end would give an address outside it.
  if (first < 0 || first >= static_cast<int64_t>(table.size())) return ScriptFault(e, kFaultVarNumber);
  // The room is counted in bytes, four to a variable: in a table of 1000 variables, first = 990
  // leaves 10 variables, or 40 bytes, and ReadFileInto stops there however long the file is.
  size_t room = (table.size() - static_cast<size_t>(first)) * 4;
  void* dst = table.data() + first;
  return ReadFileInto(e, buf, dst, room, static_cast<uint32_t>(skip), static_cast<uint32_t>(maximum)) ? Next(e)
                                                                                                      : Stop(e);
}

Flow CmdGetFileTime(Engine& e) { return GetTime<true, true>(e, "_get_file_time"); }
Flow CmdGetFileTimeZub(Engine& e) { return GetTime<false, true>(e, "_get_file_time_zub"); }
Flow CmdGetFileTimeFile(Engine& e) { return GetTime<true, false>(e, "_get_file_time_file"); }

// Takes eight values and a name, the mirror of _get_file_time, and applies them as the file's
// last-write time.
Flow CmdSetFileTime(Engine& e) {
  int32_t v[8];
  for (int32_t& x : v) x = EvalExpr(e);
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.load_reg;
  ExpandName(e, buf, name);
  CivilTime t;
  t.year = v[0];
  t.month = v[1];
  t.day_of_week = v[2];
  t.day = v[3];
  t.hour = v[4];
  t.minute = v[5];
  t.second = v[6];
  // Milliseconds outside 0 to 999 become 0 and are not clamped: 1500 gives 0, not 999. The other
  // fields are passed on unchecked.
  t.millisecond = v[7] < 0 || v[7] > 999 ? 0 : v[7];
  return Retrying(e, "_set_file_time", [&] {
    char found[kNameBuffer];
    FileInfo info;
    // `found` receives the full name under the data directory where the search succeeded.
    // SetLocalWriteTime needs it because it does no directory search of its own. A directory falls
    // through to the archive test below.
    if (DataFileInfo(e, buf, &info, found) && !info.directory) return SetLocalWriteTime(e, found, t);
    // An archive member keeps its stored time.
    return ExistsInArchive(e, buf) != 0;
  });
}

// Reports 1 or 0 in the variable and shows no box, since finding nothing is an ordinary answer.
// The entry itself is fetched by the other _find commands.
Flow CmdFindFirst(Engine& e) {
  int32_t r = EvalVarRef(e);
  const char* pattern = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.lib;
  ExpandName(e, buf, pattern);
  SetVar(e, r, FindFirst(e, buf) ? 1 : 0);
  return Next(e);
}

// After the last entry this stores 0, and keeps storing 0 on further calls, because FindNext has
// closed the search by then.
Flow CmdFindNext(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, FindNext(e) ? 1 : 0);
  return Next(e);
}

Flow CmdFindClose(Engine& e) {
  FindClose(e);
  return Flow::kNext;
}

// The entry that the _find query commands describe. It outlives the end of the search: after a
// failed _find_next or a _find_close they still answer for the last entry found. Null means
// nothing has been found since the engine reset.
const DirEntry* Found(const Engine& e) {
  const FileSearch& s = e.storage.file_lib.search;
  return s.has_found ? &s.found : nullptr;
}

// Stores 0 when nothing has been found; a real entry cannot give 0, as FileAttributes sets either
// 0x10 or 0x20.
Flow CmdFindAttributes(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  const DirEntry* d = Found(e);
  SetVar(e, r, d ? FileAttributes(*d) : 0);
  return Next(e);
}

enum class Which { kCreate, kAccess, kWrite };

// One body for the three time commands; kWhich picks the pair of seconds and nanoseconds to
// convert. All eight variables are written even when there is no entry.
template <Which kWhich>
Flow FoundTime(Engine& e) {
  TimeVars t;
  if (!ReadTimeVars(e, &t)) return Flow::kStop;
  const DirEntry* d = Found(e);
  CivilTime c;
  if (d) {
    const FileInfo& i = d->info;
    c = kWhich == Which::kCreate   ? LocalTime(e, i.create_s, i.create_ns)
        : kWhich == Which::kAccess ? LocalTime(e, i.access_s, i.access_ns)
                                   : LocalTime(e, i.write_s, i.write_ns);
  } else {
    c = MemberTime(e, -1);  // nothing found: zeros
  }
  StoreTime(e, t, c);
  return Next(e);
}

Flow CmdFindCreationTime(Engine& e) { return FoundTime<Which::kCreate>(e); }
Flow CmdFindAccessTime(Engine& e) { return FoundTime<Which::kAccess>(e); }
Flow CmdFindWriteTime(Engine& e) { return FoundTime<Which::kWrite>(e); }

// Splits the 64-bit size over two 32-bit variables, low half first. A file of 5,000,000,000 bytes
// gives low 705032704 and high 1. The low half is a bit pattern: 3,000,000,000 bytes show as
// -1294967296 with high 0.
Flow CmdFindSize(Engine& e) {
  int32_t lo = EvalVarRef(e);
  int32_t hi = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  const DirEntry* d = Found(e);
  uint64_t size = d ? d->info.size : 0;
  SetVar(e, lo, static_cast<int32_t>(static_cast<uint32_t>(size)));
  SetVar(e, hi, static_cast<int32_t>(static_cast<uint32_t>(size >> 32)));
  return Next(e);
}

// Stores the bare name from the directory listing, without the directory part of the pattern, or
// an empty string when nothing has been found.
Flow CmdFindName(Engine& e) {
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const DirEntry* d = Found(e);
  StoreStrVar(e, sv, off, d ? d->name : std::string());
  return Flow::kNext;
}

// Asks a single source, the archive or the disk, and passes its answer to the script; a missing
// file raises no box here.
template <bool kArchive>
Flow Exists(Engine& e) {
  int32_t r = EvalVarRef(e);
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* buf = e.storage.monitor.exist_file;
  ExpandName(e, buf, name);
  SetVar(e, r, kArchive ? ExistsInArchive(e, buf) : ExistsOnDisk(e, buf));
  return Next(e);
}

Flow CmdExistFileZub(Engine& e) { return Exists<true>(e); }
Flow CmdExistFileFile(Engine& e) { return Exists<false>(e); }

// Both names are expanded into buffers of their own before the copy, because the two are needed
// together and again on each Retry.
template <bool kDecode>
Flow CopyMember(Engine& e, const char* sub) {
  const char* member = ReadStrOperand(e);
  const char* dest = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char* from = e.storage.monitor.copy_file1;
  char* to = e.storage.monitor.copy_file2;
  ExpandName(e, from, member);
  ExpandName(e, to, dest);
  return Retrying(e, sub, [&] { return CopyMemberToFile(e, from, to, kDecode) != 0; });
}

Flow CmdCopyFileZubToFile(Engine& e) { return CopyMember<false>(e, "_copy_file_zub_to_file"); }
Flow CmdCopyFileZubToFileLzss(Engine& e) { return CopyMember<true>(e, "_copy_file_zub_to_file_lzss"); }

Flow CmdOpenZubExe(Engine& e) {
  const std::string& exe = e.runtime.game.exe_path;
  // Keeps what follows the last slash: "/games/demo/start.exe" becomes "start.exe". Without a
  // slash, rfind returns npos and adding 1 wraps to 0, so the whole path is kept.
  std::string name = exe.empty() ? std::string() : exe.substr(exe.rfind('/') + 1);
  // An empty name counts as a failure, so a game without a known executable ends up in the
  // Retry/Cancel box.
  return Retrying(e, "_open_zub_exe", [&] { return !name.empty() && OpenArchiveAppended(e, name.c_str()) != 0; });
}

Flow CmdTextLoad(Engine& e) {
  const char* name = ReadStrOperand(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kNameBuffer];
  ExpandName(e, buf, name);
  TextLines& t = e.storage.file_lib.text;
  return Retrying(e, "_text_load", [&] {
    // The old text goes before each attempt, so a failed load leaves no lines, and line positions
    // can't outlive the bytes they index.
    t = TextLines{};
    // Mode 1 accepts both plain text and an LZSS-packed file.
    if (!LoadFile(e, buf, t.text, 1)) return false;
    SplitTextLines(t.text, &t.start, &t.length);
    return true;
  });
}

Flow CmdTextFree(Engine& e) {
  e.storage.file_lib.text = TextLines{};
  return Flow::kNext;
}

// Gives 0 before a load and after _text_free.
Flow CmdTextLineCount(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, static_cast<int32_t>(e.storage.file_lib.text.start.size()));
  return Next(e);
}

Flow CmdTextGetLine(Engine& e) {
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  int32_t index = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  const TextLines& t = e.storage.file_lib.text;
  std::string_view line;
  // Lines count from 0. With three lines loaded, 0 to 2 are valid; -1 or 3 leaves `line` empty,
  // and an empty string is stored without a fault.
  if (index >= 0 && static_cast<size_t>(index) < t.start.size())
    line = std::string_view(reinterpret_cast<const char*>(t.text.data()) + t.start[static_cast<size_t>(index)],
                            t.length[static_cast<size_t>(index)]);
  StoreStrVar(e, sv, off, line);
  return Flow::kNext;
}

Flow CmdToFullWidth(Engine& e) {
  int32_t dst_sv = EvalExpr(e);
  int32_t dst_off = EvalExpr(e);
  int32_t src_sv = EvalExpr(e);
  int32_t src_off = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  std::string src;
  // A source that can't be read leaves the destination as it was.
  if (!LoadStrVar(e, src_sv, src_off, &src)) return Flow::kNext;
  // Each source byte can grow to two, plus the NUL: "AB" needs 2 * 2 + 1 = 5 bytes. ToFullWidth
  // returns 4 for it, and the resize drops the NUL and any unused room.
  std::string out(src.size() * 2 + 1, '\0');
  size_t n = ToFullWidth(reinterpret_cast<const uint8_t*>(src.data()), src.size(),
                         reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(n);
  StoreStrVar(e, dst_sv, dst_off, out);
  return Flow::kNext;
}

// Names on this disk have no short forms: an existing path is its own short
// path. A path that does not exist leaves the destination as it was.
void ShortPath(Engine& e, int32_t src_sv, int32_t src_off, int32_t dst_sv, int32_t dst_off, int32_t length) {
  std::string path;
  // The path is copied out of its variable first, which lets _get_short_path_here use the same
  // place as source and destination.
  if (!LoadStrVar(e, src_sv, src_off, &path) || length <= 0) return;
  FileInfo info;
  // Looks the path up as it stands; the data directories are not searched.
  if (path.size() >= kNameBuffer || !Files(e).Stat(path, &info)) return;
  StoreStrVar(e, dst_sv, dst_off, path, length);
}

Flow CmdGetShortPath(Engine& e) {
  int32_t src_sv = EvalExpr(e);
  int32_t src_off = EvalExpr(e);
  int32_t dst_sv = EvalExpr(e);
  int32_t dst_off = EvalExpr(e);
  int32_t length = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  ShortPath(e, src_sv, src_off, dst_sv, dst_off, length);
  return Flow::kNext;
}

Flow CmdGetShortPathHere(Engine& e) {
  int32_t sv = EvalExpr(e);
  int32_t off = EvalExpr(e);
  int32_t length = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  ShortPath(e, sv, off, sv, off, length);
  return Flow::kNext;
}

// Maps each sub-command name to its handler. _find_name and _find_name2 share one handler and
// behave alike.
constexpr SubCommandRow kSubCommands[] = {
    {"_read_file", CmdReadFile},
    {"_get_file_time", CmdGetFileTime},
    {"_set_file_time", CmdSetFileTime},
    {"_find_first", CmdFindFirst},
    {"_find_next", CmdFindNext},
    {"_find_close", CmdFindClose},
    {"_find_attributes", CmdFindAttributes},
    {"_find_creation_time", CmdFindCreationTime},
    {"_find_access_time", CmdFindAccessTime},
    {"_find_write_time", CmdFindWriteTime},
    {"_find_size", CmdFindSize},
    {"_find_name", CmdFindName},
    {"_find_name2", CmdFindName},
    {"_exist_file_zub", CmdExistFileZub},
    {"_exist_file_file", CmdExistFileFile},
    {"_get_file_time_zub", CmdGetFileTimeZub},
    {"_get_file_time_file", CmdGetFileTimeFile},
    {"_copy_file_zub_to_file", CmdCopyFileZubToFile},
    {"_copy_file_zub_to_file_lzss", CmdCopyFileZubToFileLzss},
    {"_open_zub_exe", CmdOpenZubExe},
    {"_text_load", CmdTextLoad},
    {"_text_free", CmdTextFree},
    {"_text_line_count", CmdTextLineCount},
    {"_text_get_line", CmdTextGetLine},
    {"_to_full_width", CmdToFullWidth},
    {"_get_short_path", CmdGetShortPath},
    {"_get_short_path_here", CmdGetShortPathHere},
};

Flow CmdFileTimeLib(Engine& e) { return RunSubCommand(e, kSubCommands, "file/time lib:未定義命令です"); }

constexpr CommandBinding kBindings[] = {
    {"file_time_lib", CmdFileTimeLib},
};

}  // namespace

// The span points at a constant with static storage, so it stays valid as long as the program
// runs.
std::span<const CommandBinding> FileTimeCommandBindings() { return kBindings; }
