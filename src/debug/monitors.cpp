/*
 * Renders engine state as lines of fixed-column text and keeps each monitor's open flag, scroll
 * position and filter. A request for a line goes through MonitorLine, which checks the number
 * against MonitorLineCount and hands it to the builder for that monitor; FilteredLines uses the
 * same path, so a filter is matched against the finished text. Lines are built anew on each call,
 * and the log is the one thing stored here. Its store is allocated by OpenMonitor and released by
 * CloseMonitor, and DebugLogAppend opens the monitor first so that it has somewhere to write.
 */
#include "debug/monitors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/window_table.h"
#include "platform/dialog.h"
#include "platform/logger.h"
#include "platform/vk.h"
#include "runtime/engine.h"
#include "script/variables.h"

namespace {

const char* const kNames[kMonitorCount] = {"DebWin", "FileWin", "RegWin", "WinWin"};

// Fields begin at fixed character columns. A field that runs past the next
// column pushes the rest right by one space instead of being overdrawn.
void Column(std::string& s, int32_t column) {
  // "[00000000005]" is 13 characters, so column 15 adds two spaces. Text that ends exactly on the
  // column gets nothing, so a negative value in RegLine, 12 characters from column 15, touches the
  // field at 27.
  const size_t c = static_cast<size_t>(column);
  if (s.size() < c)
    s.resize(c, ' ');
  else if (s.size() > c)
    s += ' ';
}

void Append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& s, const char* format, ...) {
  char buf[96];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would need, which may exceed the buffer, so the
  // count is held to the 95 characters really written. A negative result appends nothing.
  if (n > 0) s.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

void AllocateLog(LogStore& log) {
  log.text.assign(kLogStoreBytes, 0);
  log.count = 0;
  log.used = 0;
}

void FreeLog(LogStore& log) {
  // Swapping with an empty temporary gives the memory back, where clear() would keep the capacity.
  // The zero count makes DebugLogLine answer "" from then on.
  std::vector<char>().swap(log.text);
  log.count = 0;
  log.used = 0;
}

std::string LogLine(const Engine& e, int32_t i) {
  std::string s;
  Append(s, "[%.11d]", i);
  Column(s, kLogTextColumn);
  s += DebugLogLine(e, i);
  return s;
}

// The name buffers of the file monitor, by line; null where no command of
// the engine keeps that name yet.
const char* FileMonitorName(Engine& e, int32_t i) {
  const auto& calls = e.script.calls;
  const auto& ev = e.script.events.request;
  const auto& st = e.storage.monitor;
  const auto& pic = e.graphics.pictures;
  const auto& gf = e.graphics.files;
  const char* const names[] = {
      calls.current_script_name,
      calls.gosub_name,
      ev[kMenuEvent].name,
      ev[kExitEvent].name,
      ev[kTimerEvent].name,
      ev[kKeyEvent].name,
      pic.name_grph16,
      pic.name_grph256,
      pic.name_grph24b,
      st.exist_file,
      st.save_reg,
      st.load_reg,
      st.save_game,
      st.load_game,
      nullptr,  // create_process1
      nullptr,  // create_process2
      nullptr,  // copy_file1
      nullptr,  // copy_file2
      nullptr,  // delete_file
      nullptr,  // program_manager
      e.media.load_wav_name,
      nullptr,  // copy_file_lzss1
      nullptr,  // copy_file_lzss2
      nullptr,  // copy_file_meter1
      nullptr,  // copy_file_meter2
      gf.save_sprite[0],
      gf.save_sprite[1],
      gf.load_sprite[0],
      gf.load_sprite[1],
      gf.save_grph,
      calls.lib_name,
  };
  // This catches a missing or extra row but not two swapped ones: the order must follow
  // kFileLabels, because FileLine uses one index for both. The index itself is checked by
  // MonitorLine.
  static_assert(sizeof names / sizeof names[0] == kFileMonitorLines);
  return names[i];
}

// Keep one label for each line. Too many fail to compile, but too few would leave null pointers at
// the end, which FileLine turns into a std::string.
const char* const kFileLabels[kFileMonitorLines] = {
    "so4 file",
    "so4 gosub_text",
    "so4 menu_event",
    "so4 exit_event",
    "so4 timer_event",
    "so4 key_event",
    "filename_load_grph16",
    "filename_load_grph256",
    "filename_load_grph24b",
    "filename_exist_file",
    "filename_save_reg",
    "filename_load_reg",
    "filename_save_game",
    "filename_load_game",
    "filename_create_process1",
    "filename_create_process2",
    "filename_copy_file1",
    "filename_copy_file2",
    "filename_delete_file",
    "filename_program_manager",
    "filename_load_wav",
    "filename_copy_file_lzss1",
    "filename_copy_file_lzss2",
    "filename_copy_file_meter1",
    "filename_copy_file_meter2",
    "filename_save_sprite0",
    "filename_save_sprite1",
    "filename_load_sprite0",
    "filename_load_sprite1",
    "filename_save_grph",
    "filename_lib",
};

std::string FileLine(Engine& e, int32_t i) {
  std::string s = kFileLabels[i];
  Column(s, kFileContentColumn);
  s += ':';
  const char* name = FileMonitorName(e, i);
  // Every buffer is kNameBuffer bytes; one never terminated still ends.
  if (name) s.append(name, strnlen(name, kNameBuffer));
  return s;
}

std::string RegLine(Engine& e, int32_t n) {
  VarState& v = e.script.vars;
  const int32_t value = v.table[static_cast<size_t>(n)];
  std::string s;
  Append(s, "[%.11d]", n);
  Column(s, kRegValueColumn);
  Append(s, "%.11d", value);
  Column(s, kRegHexColumn);
  Append(s, "(%#.8X)", static_cast<uint32_t>(value));
  Column(s, kRegCharColumn);
  const uint8_t* bytes = VarBytes(v);
  // Widened before multiplying, since four times a large variable number does not fit in 32 bits.
  const int64_t at = int64_t{n} * 4;
  for (int k = 0; k < 4; ++k) {
    uint8_t c = bytes[at + k];
    s += c < 0x20 || c >= 0x80 ? '.' : static_cast<char>(c);
  }
  Column(s, kRegStringColumn);
  std::string str;
  const int64_t total = VarByteCount(v);
  // The string begins at this variable's first byte and runs on through the variables after it
  // until a zero byte, 64 bytes or the end of the table. For n = 10 that is bytes 40 to 103 at
  // most, variables 10 to 25.
  for (int64_t k = at; k < total && k < at + kRegStringBytes && bytes[k]; ++k) str += static_cast<char>(bytes[k]);
  // The 64-byte stop above counts bytes, not characters, so it can fall between the two halves of
  // a double-byte character.
  str.resize(Cp932FitBytes(str, kRegStringBytes));
  // Control bytes would break the line; they never are part of a
  // double-byte character.
  for (char& c : str)
    if (static_cast<uint8_t>(c) < 0x20) c = '.';
  s += str;
  return s;
}

std::string WinLine(Engine& e, int32_t n) {
  std::string s;
  Append(s, "%.3d:", n);
  Column(s, kWinSizeColumn);
  // A window not in use gets dashes, and its record is not read.
  if (!WindowInUse(e, n)) {
    s += "--------------------";
    return s;
  }
  const SubWin& w = e.graphics.windows[n];
  Append(s, "size%d, %d", w.width, w.height);
  Column(s, kWinTypeColumn);
  Append(s, "type%d", static_cast<int32_t>(w.type));
  Column(s, kWinZorderColumn);
  Append(s, "zorder%d", static_cast<int32_t>(w.zorder));
  Column(s, kWinColorColumn);
  Append(s, "color%d", static_cast<int32_t>(w.color));
  Column(s, kWinLocateColumn);
  int32_t x = 0, y = 0;
  GetWindowClientPos(e, n, &x, &y);
  Append(s, "locate%d,%d", x, y);
  return s;
}

void ClampScroll(Engine& e, int32_t id) {
  MonitorView& m = e.debug.view[id];
  // An empty log gives last = -1. The upper limit then sets top to -1 and the lower one lifts it
  // to 0, so the lower limit has to come second.
  const int32_t last = MonitorLineCount(e, id) - 1;
  if (m.top > last) m.top = last;
  if (m.top < 0) m.top = 0;
  if (m.left < 0) m.left = 0;
  if (m.left > 1024) m.left = 1024;
}

}  // namespace

const char* MonitorName(int32_t id) { return id >= 0 && id < kMonitorCount ? kNames[id] : nullptr; }

int32_t MonitorForLetter(int32_t letter) {
  switch (letter) {
    case 'D':
      return kDebWin;
    case 'F':
      return kFileWin;
    case 'R':
      return kRegWin;
    case 'W':
      return kWinWin;
    default:
      return -1;
  }
}

bool MonitorIsOpen(const Engine& e, int32_t id) { return id >= 0 && id < kMonitorCount && e.debug.view[id].open; }

void OpenMonitor(Engine& e, int32_t id) {
  // Leaving early for an open monitor matters: going on would reset its view and, for DebWin, wipe
  // the log.
  if (id < 0 || id >= kMonitorCount || e.debug.view[id].open) return;
  MonitorView& m = e.debug.view[id];
  // Drops the scroll position and filter left from an earlier opening, which CloseMonitor does not
  // clear. It must come before open is set, as it overwrites the whole view.
  m = MonitorView{};
  m.open = true;
  if (id == kDebWin) AllocateLog(e.debug.log);
  LogWrite(e.log, LogLevel::kInfo, "debug: %s opened", kNames[id]);
}

void CloseMonitor(Engine& e, int32_t id) {
  if (!MonitorIsOpen(e, id)) return;
  e.debug.view[id].open = false;
  if (id == kDebWin) FreeLog(e.debug.log);
  LogWrite(e.log, LogLevel::kInfo, "debug: %s closed", kNames[id]);
}

void ToggleMonitor(Engine& e, int32_t id) {
  if (MonitorIsOpen(e, id))
    CloseMonitor(e, id);
  else
    OpenMonitor(e, id);
}

void DebugLogAppend(Engine& e, const char* text) {
  // Does nothing when DebWin is open; otherwise it allocates the store that the copy below writes
  // into.
  OpenMonitor(e, kDebWin);
  LogStore& log = e.debug.log;
  // One byte is kept back for the terminating zero, so even the longest text fits once the log has
  // been cleared.
  size_t n = strnlen(text, kLogStoreBytes - 1);
  // The whole log goes, not just its oldest line. Resetting the count and the fill mark is enough,
  // as old bytes are reached through offsets below the count.
  if (log.count >= kLogLines || n + 1 > kLogStoreBytes - log.used) {
    log.count = 0;
    log.used = 0;
  }
  std::memcpy(log.text.data() + log.used, text, n);
  log.text[log.used + n] = 0;
  // The offset is taken before used moves on. Appending "ab" and then "c" to an empty log gives
  // offsets 0 and 3 and leaves used at 5, terminators included.
  log.offset[log.count++] = static_cast<uint32_t>(log.used);
  log.used += n + 1;
}

const char* DebugLogLine(const Engine& e, int32_t i) {
  const LogStore& log = e.debug.log;
  if (i < 0 || i >= log.count || log.text.empty()) return "";
  // Points into the store, so a caller must not keep it across an append, which may overwrite the
  // text, or across closing DebWin.
  return log.text.data() + log.offset[i];
}

int32_t MonitorLineCount(Engine& e, int32_t id) {
  switch (id) {
    case kDebWin:
      return e.debug.log.count;
    case kFileWin:
      return kFileMonitorLines;
    case kRegWin: {
      const int64_t n = VarCount(e.script.vars);
      // Line numbers are 32-bit, so a larger variable count is capped instead of wrapping to a
      // negative one.
      return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    }
    case kWinWin:
      return kWindowCount;
    default:
      return 0;
  }
}

std::string MonitorLine(Engine& e, int32_t id, int32_t i) {
  // The one range check for the builders below, which index their tables directly. An unknown id
  // has a line count of 0 and so ends here too.
  if (i < 0 || i >= MonitorLineCount(e, id)) return {};
  switch (id) {
    case kDebWin:
      return LogLine(e, i);
    case kFileWin:
      return FileLine(e, i);
    case kRegWin:
      return RegLine(e, i);
    case kWinWin:
      return WinLine(e, i);
    default:
      return {};
  }
}

std::vector<int32_t> FilteredLines(Engine& e, int32_t id) {
  std::vector<int32_t> out;
  if (id < 0 || id >= kMonitorCount) return out;
  const char* filter = e.debug.view[id].filter;
  // The length is bounded by the field, so a filter that fills it without a terminator is still
  // read correctly.
  const size_t flen = strnlen(filter, kMonitorFilterBytes);
  const int32_t count = MonitorLineCount(e, id);
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // With no filter the text is not built at all. With one, every line is formatted, which for
    // RegWin means one RegLine per variable. The match is on bytes, so upper and lower case
    // differ.
    if (flen == 0 || MonitorLine(e, id, i).find(filter, 0, flen) != std::string::npos) out.push_back(i);
  }
  return out;
}

bool MonitorKeys(Engine& e, int32_t id, int32_t vk) {
  if (!MonitorIsOpen(e, id)) return false;
  MonitorView& m = e.debug.view[id];
  switch (vk) {
    case kVkPrior:
      // The cases move freely past either end; ClampScroll after the switch brings the position
      // back into range.
      m.top -= kMonitorPage;
      break;
    case kVkNext:
      m.top += kMonitorPage;
      break;
    case kVkHome:
      m.top = 0;
      break;
    case kVkEnd:
      // One past the last line on purpose: for FileWin's 31 lines top becomes 31 and ClampScroll
      // makes it 30.
      m.top = MonitorLineCount(e, id);
      break;
    case kVkUp:
      m.top -= 1;
      break;
    case kVkDown:
      m.top += 1;
      break;
    case kVkLeft:
      m.left -= kMonitorPage;
      break;
    case kVkRight:
      m.left += kMonitorPage;
      break;
    default:
      // Virtual-key codes of letters equal their capital ASCII codes, so vk can be looked up
      // directly. Another monitor's letter, or a key that gives -1, is reported as not handled.
      if (MonitorForLetter(vk) != id) return false;
      CloseMonitor(e, id);
      return true;
  }
  ClampScroll(e, id);
  return true;
}
