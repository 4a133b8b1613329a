// The monitors as panels a host draws (platform/monitor_source.h). What the
// player does to a panel is queued here and carried out by RunActions
// between two engine events, where a dialog may open; never inside the
// host's drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debug/debug_state.h"
#include "platform/monitor_source.h"

struct Engine;

class MonitorPanels : public MonitorSource {
 public:
  explicit MonitorPanels(Engine& e) : e_(e) {}

  int PanelCount() override { return kMonitorCount; }
  bool PanelOpen(int p) override;
  const char* PanelTitle(int p) override;
  void BeginFrame() override;
  std::string Filter(int p) override;
  void SetFilter(int p, const std::string& utf8) override;
  int ListedCount(int p) override;
  std::string ListedLine(int p, int k) override;
  int TakeScrollRequest(int p) override;
  bool ListedLineChanged(int p, int k) override;
  bool HasGoTo(int p) override { return p == kRegWin; }
  int GoTo(int p, const std::string& utf8) override;
  void Click(int p, int k, int column) override;
  void Close(int p) override;
  void Key(int p, int vk) override;

  // Carries out the queued clicks, closes and keys, in order; nothing while
  // a modal box is open (a dialog a click opened included).
  void RunActions();
  // After each engine step: which variables changed in it, while the
  // variable monitor is open.
  void Tick();

 private:
  enum Kind : int32_t { kClick, kClose, kKey };
  struct Action {
    Kind kind;
    int32_t panel, a, b;
  };
  static constexpr size_t kMaxActions = 16;

  bool Filtered(int p) const;
  const std::vector<int32_t>& Listed(int p);
  int32_t LineOf(int p, int k);
  void Queue(Kind kind, int p, int32_t a, int32_t b);

  Engine& e_;
  bool fresh_[kMonitorCount] = {};
  std::vector<int32_t> listed_[kMonitorCount];
  bool scrolled_[kMonitorCount] = {};
  std::vector<Action> actions_;
  std::vector<int32_t> last_vars_;
  std::vector<uint8_t> changed_;
  bool running_ = false;
};
