// The debug monitors: the log (DebWin), the file monitor (FileWin), the
// variable editor (RegWin) and the window monitor (WinWin). What each shows
// is read from the engine whenever it is asked for, as lines of text laid
// out in character columns of a fixed-width font; the host draws them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debug/debug_state.h"

struct Engine;

// "DebWin", "FileWin", "RegWin", "WinWin"; null for another id.
const char* MonitorName(int32_t id);
// The monitor of a hot-key letter ('D', 'F', 'R', 'W'), or -1.
int32_t MonitorForLetter(int32_t letter);

bool MonitorIsOpen(const Engine& e, int32_t id);
// Opening DebWin allocates the log's store (empty); closing it discards the
// log. Both are logged; opening an open monitor or closing a closed one
// does nothing.
void OpenMonitor(Engine& e, int32_t id);
void CloseMonitor(Engine& e, int32_t id);
void ToggleMonitor(Engine& e, int32_t id);

// Appends a line (CP932) to the log, opening DebWin first when it is
// closed. A line that arrives while the log is full (kLogLines lines, or
// not enough room in the store for its text) clears the log and becomes
// line 0. Texts longer than the store are cut.
void DebugLogAppend(Engine& e, const char* text);
// Line i of the log, or "" outside it.
const char* DebugLogLine(const Engine& e, int32_t i);

// The number of lines of a monitor: the log's lines, FileWin's 31, one per
// variable for RegWin, one per window record for WinWin.
int32_t MonitorLineCount(Engine& e, int32_t id);
// Line i as the monitor paints it (CP932); "" outside the monitor.
std::string MonitorLine(Engine& e, int32_t id, int32_t i);
// The lines that contain the monitor's filter text (all without a filter),
// in order.
std::vector<int32_t> FilteredLines(Engine& e, int32_t id);

// The character columns where the fields of a line begin.
constexpr int32_t kLogTextColumn = 15;
constexpr int32_t kFileContentColumn = 24;
constexpr int32_t kRegValueColumn = 15, kRegHexColumn = 27, kRegCharColumn = 40, kRegStringColumn = 45;
constexpr int32_t kWinSizeColumn = 5, kWinTypeColumn = 20, kWinZorderColumn = 26, kWinColorColumn = 34,
                  kWinLocateColumn = 42;
constexpr int32_t kFileMonitorLines = 31;
constexpr int32_t kRegStringBytes = 64;

// A page of scrolling: 8 lines, or 8 character columns.
constexpr int32_t kMonitorPage = 8;
// The keys of a monitor that has the focus (vk codes): Page Up / Down a
// page, Home and End the top and bottom, Up and Down a line, Left and Right
// a page of columns; the monitor's own letter closes it. True when the key
// was one of them.
bool MonitorKeys(Engine& e, int32_t id, int32_t vk);

// A left click on RegWin's line of variable `var` at character column
// `column`: dialog 119 edits the value (left of the character column) or
// the string from that variable on. Logged, with what was stored.
void RegWinClick(Engine& e, int64_t var, int32_t column);
// A left click on WinWin's line of window n: a window 1-260 in use turns
// between real window and memory surface. Logged.
void WinWinClick(Engine& e, int32_t n);
