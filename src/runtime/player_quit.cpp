#include "runtime/player_quit.h"

#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"

namespace {

// The default-button bits of a box type: the second button (No) has the focus.
constexpr int kSecondButtonFirst = 0x100;

void EndInOrder(Engine& e, PlayerQuitState& q, QuitReason reason) {
  if (e.runtime.stopping) return;
  q.reason = reason;
  e.runtime.stopping = 1;
  e.host.window->RequestDestroyMainWindow();
}

void AskToQuit(Engine& e, PlayerQuitState& q) {
  if (q.asking || e.runtime.stopping) return;
  q.asking = true;
  // The engine halts under the box as under its own boxes.
  bool halted = e.runtime.modes.top + 1 < kModeStackSize && PushMode(e, RunModeId::kHalt);
  int answer = e.host.boxes->MessageBox(Utf8ToCp932("quit the game?"), e.runtime.settings.caption,
                                        kBoxYesNo | kBoxIconQuestion | kSecondButtonFirst);
  if (halted) static_cast<void>(PopMode(e));
  q.asking = false;
  q.closed_once = false;
  if (answer == kIdYes) {
    LogWrite(e.log, LogLevel::kInfo, "stop: the player quit");
    EndInOrder(e, q, QuitReason::kPlayer);
  }
}

}  // namespace

bool PlayerQuitFilter(Engine& e, PlayerQuitState& q, const HostEvent& ev) {
  if (ev.kind == HostEventKind::kQuit) {
    if (ev.code == kQuitAsk)
      AskToQuit(e, q);
    else
      QuitOnSignal(e, q, 0);
    return true;
  }
  if (ev.kind != HostEventKind::kClose || ev.window != 0) return false;
  uint32_t now = e.host.events->TimeMs();
  // The first close is the game's (its menu event); the second, soon after,
  // is the player's, for a game that ignores its close box.
  if (q.closed_once && now - q.close_ms < kSecondCloseMs) {
    AskToQuit(e, q);
    return true;
  }
  q.closed_once = true;
  q.close_ms = now;
  return false;
}

void QuitOnSignal(Engine& e, PlayerQuitState& q, int signal) {
  if (e.runtime.stopping) return;
  q.signal = signal;
  if (signal)
    LogWrite(e.log, LogLevel::kWarn, "stop: signal %d", signal);
  else
    LogWrite(e.log, LogLevel::kWarn, "stop: the session ends");
  EndInOrder(e, q, QuitReason::kSignal);
}
