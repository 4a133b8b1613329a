// CopyFileExp (0x06a) and InitCopyFileMeter (0x0b0), with the metered
// copy's run mode.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "graphics/blit.h"
#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/mode_stack.h"
#include "script/command_table.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "storage/copy_meter.h"
#include "storage/file_access.h"
#include "storage/file_times.h"
#include "storage/load_file.h"

namespace {

constexpr int kWarnRetry = kBoxRetryCancel | kBoxIconWarning;
// A chunk larger than this is a damaged operand, not a wish.
constexpr int32_t kMaxChunk = 64 << 20;

Flow Stop(Engine& e) {
  FatalStop(e);
  return Flow::kStop;
}

// -2 marks a result operand that was not given. Callers also take it as leave to show message
// boxes.
int32_t ReadResultVar(Engine& e) { return HasMoreOperands(e) ? EvalVarRef(e) : -2; }

// With a result variable: 0 or 1 and on; without: the failure box, Retry
// again, Cancel the fatal stop.
template <typename Op>
Flow Report(Engine& e, int32_t result_var, const char* failure, Op op) {
  for (;;) {
    bool ok = op();
    // op may have shown boxes, and the program may be stopping by now; then neither the result
    // variable nor another try may follow.
    if (Faulted(e) || e.runtime.stopping) return Flow::kStop;
    if (result_var != -2) {
      SetVar(e, result_var, ok ? 0 : 1);
      return Faulted(e) ? Flow::kStop : Flow::kNext;
    }
    if (ok) return Flow::kNext;
    if (ErrorBox(e, failure, kWarnRetry) != kIdRetry) return Stop(e);
  }
}

Flow CmdCopyFileExp(Engine& e) {
  StepHeader(e);
  const char* src = ReadStrOperand(e);
  const char* dst = ReadStrOperand(e);
  int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  // The names are expanded once into engine storage, so a Retry in Report repeats only the copy,
  // with the same two names.
  char* from = e.storage.monitor.copy_file_lzss1;
  char* to = e.storage.monitor.copy_file_lzss2;
  ExpandString(e, from, kNameBuffer, src, kExpandFileName);
  ExpandString(e, to, kNameBuffer, dst, kExpandFileName);
  bool ask = result == -2;
  return Report(e, result, "CopyFileExpに失敗しました", [&] {
    // With a result variable nothing is shown: a missing source fails quietly.
    if (!ask && !FileExists(e, from)) return false;
    std::vector<uint8_t> data;
    if (!LoadFile(e, from, data, 0)) {
      // This box names the cause; after it Report shows its own box, which offers Retry.
      if (ask) ErrorBox(e, "source file が読み込めません", kBoxOk | kBoxIconWarning);
      return false;
    }
    return WriteWholeFile(e, to, data.data(), e.storage.loaded_size, ask) != 0;
  });
}

// --- the metered copy ----------------------------------------------------

void DrawMeter(Engine& e) {
  const CopyMeterState& m = e.storage.file_lib.meter;
  // The copied rectangle starts at the picture's left edge and only its width changes, so the
  // meter grows from left to right.
  int32_t w = MeterWidth(m.total, m.remaining, m.width);
  CopyRect(e, 0, -1, ColourForm::kIndex, WinRect{m.src_win, {m.src_x, m.src_y, w, m.height}},
           WinPoint{m.dst_win, m.dst_x, m.dst_y}, Refresh::kYes);
}

// A step of InitCopyFileMeter that may fail: its box with messages allowed
// (Retry tries again), otherwise a plain failure.
template <typename Op>
bool Step(Engine& e, const char* name, const char* text, Op op) {
  CopyMeterState& m = e.storage.file_lib.meter;
  // op runs at least once and again after each Retry, so a failed op must leave nothing behind
  // that the next try would lose.
  while (!op()) {
    if (!m.messages || ErrorBox2(e, name, text, kWarnRetry) != kIdRetry) return false;
  }
  return true;
}

struct MeterArgs {
  int32_t chunk, src_win, src_x, src_y, width, height, dst_win, dst_x, dst_y;
};

bool StartMeterCopy(Engine& e, const char* from, const char* to, const MeterArgs& a, bool messages,
                    int32_t result_var) {
  // Drops a copy that is still under way and resets the state, so every field below starts from
  // its default. m refers to the same storage and stays valid.
  EndCopyMeter(e);
  CopyMeterState& m = e.storage.file_lib.meter;
  DiskFileSystem& fs = Files(e);
  m.messages = messages;
  m.result_var = result_var;
  if (!Step(e, from, " が open できません", [&] {
        m.source = OpenDataFile(e, from, kFileAccessRead, false);
        return m.source != kInvalidFile;
      }))
    return false;
  // The names are kept in the state because later chunks run after the command has returned; they
  // serve the error boxes and the final transfer of the file times.
  CopyName(m.source_name, sizeof m.source_name, from);
  uint64_t size = 0;
  if (!fs.Size(m.source, &size) || !fs.Seek(m.source, 0)) {
    EndCopyMeter(e);
    return false;
  }
  // total stays fixed while remaining counts down. Their difference is both the position in the
  // source and the progress shown by the meter.
  m.total = m.remaining = static_cast<int64_t>(size);
  bool ok = Step(e, to, " が create できません", [&] {
    m.dest = CreateDataFile(e, to);
    return m.dest != kInvalidFile;
  });
  CopyName(m.dest_name, sizeof m.dest_name, to);
  ok = ok && Step(e, from, " の memory が確保できません", [&] {
         // A chunk size out of range fails like a lack of memory. Zero must not get through: each
         // step would then move 0 bytes and the copy would never end.
         if (a.chunk <= 0 || a.chunk > kMaxChunk) return false;
         try {
           m.chunk.assign(static_cast<size_t>(a.chunk), 0);
           return true;
         } catch (const std::bad_alloc&) {
           return false;
         }
       });
  if (!ok) {
    EndCopyMeter(e);
    return false;
  }
  m.src_win = a.src_win;
  m.src_x = a.src_x;
  m.src_y = a.src_y;
  m.width = a.width;
  m.height = a.height;
  m.dst_win = a.dst_win;
  m.dst_x = a.dst_x;
  m.dst_y = a.dst_y;
  // Set only after files, buffer and geometry are ready, because CopyFileMeter treats an inactive
  // state as a failed copy.
  m.active = true;
  // The first draw has width 0, as nothing is copied yet; an empty source gets the full width at
  // once.
  DrawMeter(e);
  return true;
}

Flow CmdInitCopyFileMeter(Engine& e) {
  StepHeader(e);
  const char* src = ReadStrOperand(e);
  const char* dst = ReadStrOperand(e);
  MeterArgs a;
  // Each operand is evaluated in a statement of its own because evaluation consumes the script's
  // operands, and their order must match the fields.
  a.chunk = EvalExpr(e);
  a.src_win = EvalExpr(e);
  a.src_x = EvalExpr(e);
  a.src_y = EvalExpr(e);
  a.width = EvalExpr(e);
  a.height = EvalExpr(e);
  a.dst_win = EvalExpr(e);
  a.dst_x = EvalExpr(e);
  a.dst_y = EvalExpr(e);
  int32_t result = ReadResultVar(e);
  if (Faulted(e)) return Flow::kStop;
  char* from = e.storage.monitor.copy_file_meter1;
  char* to = e.storage.monitor.copy_file_meter2;
  ExpandString(e, from, kNameBuffer, src, kExpandFileName);
  ExpandString(e, to, kNameBuffer, dst, kExpandFileName);
  for (;;) {
    if (StartMeterCopy(e, from, to, a, result == -2, result)) {
      if (Faulted(e) || e.runtime.stopping) return Flow::kStop;
      // The copy runs from the next step on; the result arrives when it ends.
      if (!PushMode(e, RunModeId::kMeterCopy)) return Flow::kStop;
      return Flow::kYield;
    }
    if (Faulted(e) || e.runtime.stopping) return Flow::kStop;
    // A start that fails never enters the run mode, so the result variable gets its 1 here and the
    // script goes on.
    if (result != -2) {
      SetVar(e, result, 1);
      return Faulted(e) ? Flow::kStop : Flow::kNext;
    }
    if (ErrorBox(e, "InitCopyFileMeterに失敗しました", kWarnRetry) != kIdRetry) return Stop(e);
  }
}

// Runs once per engine step while the copy lasts. A wait hook may hold the step back; otherwise
// one chunk is moved, and a negative result leaves the mode in place for the next step.
Flow MeterCopyMode(Engine& e) {
  if (e.hooks.tick_for_wait)
    if (Flow f = e.hooks.tick_for_wait(e); f != Flow::kNext) return f;
  const int32_t var = e.storage.file_lib.meter.result_var;  // the copy's end clears it
  int r = CopyFileMeter(e);
  if (r < 0) return Flow::kNext;
  // The mode is left before the result is handed out, on success and failure alike, so the script
  // resumes behind the command.
  if (!PopMode(e)) return Flow::kStop;
  if (var != -2) {
    SetVar(e, var, r);
    return Faulted(e) ? Flow::kStop : Flow::kNext;
  }
  // Without a result variable a failed copy ends the program; with one, the script has received
  // the 1 above and decides for itself.
  if (r == 1) return Stop(e);
  return Flow::kNext;
}

constexpr CommandBinding kBindings[] = {
    {"CopyFileExp", CmdCopyFileExp},
    {"InitCopyFileMeter", CmdInitCopyFileMeter},
};

}  // namespace

std::span<const CommandBinding> CopyCommandBindings() { return kBindings; }

void RegisterCopyMeterMode(Engine& e) { SetRunModeHandler(e, RunModeId::kMeterCopy, MeterCopyMode); }

int32_t MeterWidth(int64_t total, int64_t remaining, int32_t width) {
  if (total <= 0) return width;
  // Worked in double, so a large byte count times the width cannot overflow. With total 1000,
  // remaining 750 and width 200 this gives 250 * 200 / 1000 = 50.
  double w = static_cast<double>(total - remaining) * width / static_cast<double>(total);
  if (!(w > 0)) return 0;
  if (w > width) return width;
  return static_cast<int32_t>(w);
}

void EndCopyMeter(Engine& e) {
  CopyMeterState& m = e.storage.file_lib.meter;
  DiskFileSystem& fs = Files(e);
  if (m.source != kInvalidFile) fs.Close(m.source);
  // The destination is discarded, not closed, so a partial copy does not replace the target. A
  // caller that has committed it must set m.dest to kInvalidFile first.
  if (m.dest != kInvalidFile) fs.Discard(m.dest);
  m = CopyMeterState{};
}

int CopyFileMeter(Engine& e) {
  CopyMeterState& m = e.storage.file_lib.meter;
  DiskFileSystem& fs = Files(e);
  // Also reached when EndCopyMeter has reset the state while the run mode was still on the stack.
  if (!m.active) return 1;
  if (m.remaining <= 0) {
    // An empty source: the target is created, its times stay its own.
    bool ok = fs.Commit(m.dest);
    if (ok) m.dest = kInvalidFile;
    EndCopyMeter(e);
    return ok ? 0 : 1;
  }
  // The last chunk is shorter: 10000 bytes in chunks of 4096 go as 4096, 4096 and 1808. n is at
  // least 1 here, since an empty remainder returned above.
  size_t n = static_cast<size_t>(std::min<int64_t>(m.remaining, static_cast<int64_t>(m.chunk.size())));
  const uint64_t at = static_cast<uint64_t>(m.total - m.remaining);
  while (!fs.Read(m.source, m.chunk.data(), n)) {
    if (!m.messages || ErrorBox2(e, m.source_name, " が read できません(CopyFileMeter)", kWarnRetry) != kIdRetry) {
      EndCopyMeter(e);
      return 1;
    }
    fs.Seek(m.source, at);  // a short read moved on
  }
  while (!fs.Write(m.dest, m.chunk.data(), n)) {
    if (!m.messages || ErrorBox2(e, m.dest_name, " が write できません(CopyFileMeter)", kWarnRetry) != kIdRetry) {
      EndCopyMeter(e);
      return 1;
    }
  }
  m.remaining -= static_cast<int64_t>(n);
  DrawMeter(e);
  // The last chunk does not return here but goes on to the commit in the same call.
  if (m.remaining > 0) return -1;
  while (!fs.Commit(m.dest)) {
    if (!m.messages || ErrorBox2(e, m.dest_name, " が write できません(CopyFileMeter)", kWarnRetry) != kIdRetry) {
      EndCopyMeter(e);
      return 1;
    }
  }
  m.dest = kInvalidFile;
  // The source's times and read-only attribute go to the copy.
  FileInfo info;
  char created[kNameBuffer];
  // Runs after the commit, when the target exists under its name, and before EndCopyMeter clears
  // both names. Failures are ignored: the data is complete and the result stays 0.
  if (DataFileInfo(e, m.source_name, &info) && CreatedName(e, m.dest_name, created)) {
    fs.SetTimes(created, info.access_s, info.access_ns, info.write_s, info.write_ns);
    fs.SetReadOnly(created, info.read_only);
  }
  EndCopyMeter(e);
  return 0;
}
