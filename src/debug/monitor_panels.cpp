/*
 * Gives a panel front end its view of the monitors, turning rows of a possibly filtered list into
 * monitor lines and CP932 text into UTF-8. Filter results are cached until BeginFrame or a new
 * filter drops them, so BeginFrame has to start each frame. Clicks, closes and keys are only
 * queued; RunActions carries them out later. Tick compares the variables with its previous copy to
 * mark the changed ones.
 */
#include "debug/monitor_panels.h"

#include <cstdlib>
#include <cstring>

#include "debug/monitors.h"
#include "platform/dialog.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"

namespace {

bool Valid(int p) { return p >= 0 && p < kMonitorCount; }

}  // namespace

bool MonitorPanels::PanelOpen(int p) { return MonitorIsOpen(e_, p); }

const char* MonitorPanels::PanelTitle(int p) {
  const char* name = MonitorName(p);
  return name ? name : "";
}

void MonitorPanels::BeginFrame() {
  for (bool& f : fresh_) f = false;
}

std::string MonitorPanels::Filter(int p) { return Valid(p) ? Cp932ToUtf8(e_.debug.view[p].filter) : std::string(); }

void MonitorPanels::SetFilter(int p, const std::string& utf8) {
  if (!Valid(p)) return;
  std::string cp = Utf8ToCp932(utf8);
  // Cut to 63 bytes, which leaves room in the 64-byte field for the terminating zero.
  cp.resize(Cp932FitBytes(cp, kMonitorFilterBytes - 1));
  char* f = e_.debug.view[p].filter;
  std::memcpy(f, cp.data(), cp.size());
  f[cp.size()] = 0;
  // Rows asked for later in the same frame must already follow the new filter.
  fresh_[p] = false;
}

int MonitorPanels::ListedCount(int p) {
  if (!Valid(p)) return 0;
  return Filtered(p) ? static_cast<int>(Listed(p).size()) : MonitorLineCount(e_, p);
}

std::string MonitorPanels::ListedLine(int p, int k) {
  const int32_t line = LineOf(p, k);
  return line < 0 ? std::string() : Cp932ToUtf8(MonitorLine(e_, p, line));
}

int MonitorPanels::TakeScrollRequest(int p) {
  if (!Valid(p) || !scrolled_[p]) return -1;
  scrolled_[p] = false;
  const int32_t top = e_.debug.view[p].top;
  if (!Filtered(p)) return top;
  const std::vector<int32_t>& l = Listed(p);
  int k = 0;
  while (k < static_cast<int>(l.size()) && l[static_cast<size_t>(k)] < top) ++k;
  return k;
}

bool MonitorPanels::ListedLineChanged(int p, int k) {
  if (p != kRegWin) return false;
  const int32_t line = LineOf(p, k);
  return line >= 0 && static_cast<size_t>(line) < changed_.size() && changed_[static_cast<size_t>(line)];
}

int MonitorPanels::GoTo(int p, const std::string& utf8) {
  if (p != kRegWin) return -1;
  char* end = nullptr;
  const long long n = std::strtoll(utf8.c_str(), &end, 10);
  // Text without leading digits is refused, but trailing characters are ignored, so "12x" goes to
  // 12.
  if (end == utf8.c_str() || n < 0 || n >= MonitorLineCount(e_, p)) return -1;
  if (!Filtered(p)) return static_cast<int>(n);
  const std::vector<int32_t>& l = Listed(p);
  for (size_t k = 0; k < l.size(); ++k)
    if (l[k] >= n) return static_cast<int>(k);
  return -1;
}

void MonitorPanels::Tick() {
  if (!MonitorIsOpen(e_, kRegWin)) {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<int32_t>().swap(last_vars_);
    std::vector<uint8_t>().swap(changed_);
    return;
  }
  const std::vector<int32_t>& now = e_.script.vars.table;
  changed_.assign(now.size(), 0);
  // On the first tick after opening there is no earlier copy of the same size, so nothing is
  // marked as changed.
  if (last_vars_.size() == now.size()) {
    for (size_t i = 0; i < now.size(); ++i) changed_[i] = now[i] != last_vars_[i];
  }
  last_vars_ = now;
}

// The row becomes a line number now, so a filter changed before RunActions cannot move the click
// to another line. A row that is not listed gives -1, which Queue drops.
void MonitorPanels::Click(int p, int k, int column) { Queue(kClick, p, LineOf(p, k), column); }
void MonitorPanels::Close(int p) { Queue(kClose, p, 0, 0); }
void MonitorPanels::Key(int p, int vk) { Queue(kKey, p, vk, 0); }

bool MonitorPanels::Filtered(int p) const { return e_.debug.view[p].filter[0] != 0; }

const std::vector<int32_t>& MonitorPanels::Listed(int p) {
  if (!fresh_[p]) {
    listed_[p] = FilteredLines(e_, p);
    fresh_[p] = true;
  }
  return listed_[p];
}

int32_t MonitorPanels::LineOf(int p, int k) {
  if (!Valid(p) || k < 0) return -1;
  if (!Filtered(p)) return k < MonitorLineCount(e_, p) ? k : -1;
  const std::vector<int32_t>& l = Listed(p);
  return k < static_cast<int>(l.size()) ? l[static_cast<size_t>(k)] : -1;
}

void MonitorPanels::Queue(Kind kind, int p, int32_t a, int32_t b) {
  if (!Valid(p) || a < 0 || actions_.size() >= kMaxActions) return;
  actions_.push_back(Action{kind, p, a, b});
}

void MonitorPanels::RunActions() {
  // A dialog a click opens runs the host's loop, which comes back here.
  if (running_ || actions_.empty() || RunMode(e_) == RunModeId::kHalt) return;
  running_ = true;
  std::vector<Action> todo;
  // Actions queued while these run land in the emptied member and wait for the next call, leaving
  // the list being walked untouched.
  todo.swap(actions_);
  for (const Action& a : todo) {
    if (e_.runtime.stopping) break;
    // An earlier action in the same batch may have closed this monitor.
    if (!MonitorIsOpen(e_, a.panel)) continue;
    switch (a.kind) {
      case kClick:
        if (a.panel == kRegWin) RegWinClick(e_, a.a, a.b);
        if (a.panel == kWinWin) WinWinClick(e_, a.a);
        break;
      case kClose:
        CloseMonitor(e_, a.panel);
        break;
      case kKey:
        if (MonitorKeys(e_, a.panel, a.a)) scrolled_[a.panel] = true;
        break;
    }
  }
  running_ = false;
}
