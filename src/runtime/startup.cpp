#include "runtime/startup.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "debug/monitors.h"
#include "graphics/anime.h"
#include "graphics/blit.h"
#include "graphics/icon_lib.h"
#include "graphics/palette.h"
#include "graphics/window_frame.h"
#include "graphics/window_table.h"
#include "media/video_playback.h"
#include "platform/files/file_system.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "runtime/main_window.h"
#include "runtime/run_modes.h"
#include "runtime/settings.h"
#include "runtime/shutdown.h"
#include "runtime/trace.h"
#include "script/calls.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/general_commands.h"
#include "script/hot_areas.h"
#include "script/input.h"
#include "script/variables.h"
#include "storage/archive.h"
#include "storage/file_access.h"
#include "storage/load_file.h"
#include "storage/registry.h"
#include "storage/save_game.h"
#include "system/system_reset.h"
#include "text/menus.h"
#include "text/select.h"
#include "text/text_area.h"
#include "text/text_window.h"

namespace {

constexpr int kEngineTimerId = 100;
constexpr uint32_t kEngineTimerPeriod = 16;

// A start-up step: false on a failure (logged by the step).
struct Step {
  const char* name;
  bool (*run)(Engine&);
};

bool Fail(Engine& e, const char* step, const std::string& why) {
  LogWrite(e.log, LogLevel::kError, "start-up: %s: %s", step, why.c_str());
  return false;
}

// --- EngineReset -----------------------------------------------------------

// The frame's own part: the wheel mapping off, no auto-advance, clicks on
// release, activation messages handled.
void ResetFrame(Engine& e) {
  RuntimeState& r = e.runtime;
  r.wheel_map_enabled = 0;
  r.auto_advance = 0;
  r.click_on_press = 0;
  r.activation_handling = 1;
}

// A reset step: each subsystem resets its own state.
struct ResetStep {
  const char* name;
  void (*run)(Engine&);
};

// The order of EngineReset. The cursor and animation join as their
// subsystems arrive.
const ResetStep kEngineReset[] = {
    {"frame metrics", RefreshFrameMetrics},  // FrameMetrics, MenuBarHeight
    {"script", ScriptReset},                 // SocStack, event addresses, the mode stack
    {"blit", ResetBlitState},                // transition patterns, stepped transfers
    {"text drawing", ResetTextDrawing},      // horizontal writing
    {"messages", ResetTextState},            // DoubleSize, PageFull, the $C slots, the wait mark's kind
    {"save snapshot", ResetSaveSnapshot},    // SaveSnapshot
    {"hot areas", ResetHotAreas},            // every hot area out of use
    {"input", ResetInput},                   // WaitKeyTable, KeyEventFilter, last keys, deferred entries
    {"execution", ResetExecution},           // ContinuousRun, PendingEntries
    {"general", ResetGeneral},               // AnimeEnabled
    {"animation", ResetAnime},               // slots stopped and rewound, phase 11, 31 slots
    {"frame", ResetFrame},                   // wheel mapping, AutoAdvance, ClickOnPress, ActivationHandling
    {"file library", ResetFileLib},          // the file search, a metered copy
    {"system", ResetSystem},                 // the cursor shown
};

// --- InitPre ---------------------------------------------------------------

bool ReadSettings(Engine& e) {
  std::string why;
  RuntimeState& r = e.runtime;
  r.game.source.clear();
  SettingTexts texts;
  if (!ReadSettingSources(r.game, &texts, &why)) return Fail(e, "settings", why);
  TrimSettings(&texts, r.game.base_name);
  if (!ParseSettings(texts, &r.settings, &why)) return Fail(e, "settings", why);
  r.game.source = !r.game.cfg_path.empty() ? "cfg" : !r.game.exe_path.empty() ? "exe" : "builtin";
  SetCurrentScriptName(e, r.settings.first_script.c_str());
  LogWrite(e.log, LogLevel::kInfo, "start-up: settings from %s, caption \"%s\"", r.game.source.c_str(),
           Cp932ToUtf8(r.settings.caption).c_str());
  return true;
}

bool MouseButtons(Engine& e) {
  // The host reports the primary button as the left one.
  e.runtime.window.primary_button = 1;
  e.runtime.window.secondary_button = 2;
  e.runtime.window.buttons_swapped = 0;
  return true;
}

bool MainSurfaceSize(Engine& e) {
  e.runtime.window.surface_w = e.runtime.settings.surface_width;
  e.runtime.window.surface_h = e.runtime.settings.surface_height;
  InitWindowTableAtStart(e, e.runtime.window.surface_w, e.runtime.window.surface_h);
  return true;
}

bool ModesAndHandlers(Engine& e) {
  ResetModes(e);
  ResetArrayBase(e.script.vars);
  RegisterRunModes(e);
  return true;
}

// load_game has applied the saved image: the engine starts over with the
// saved script, at its first instruction.
bool FinishLoadGame(Engine& e) {
  EngineReset(e);
  return LoadMainScript(e);
}

// Shift + a letter: the palette window (P) or a debug monitor.
void DebugMonitor(Engine& e, int32_t letter) {
  // A failed palette window has stopped the program already.
  if (letter == 'P') static_cast<void>(TogglePaletteWindow(e));
  if (int32_t id = MonitorForLetter(letter); id >= 0) ToggleMonitor(e, id);
}

bool Hooks(Engine& e) {
  InstallEngineHooks(e);
  return true;
}

bool Reset(Engine& e) {
  EngineReset(e);
  return true;
}

// The order of InitPre. The text font and the effect state join as their
// subsystems arrive.
const Step kInitPre[] = {
    {"settings", ReadSettings},         // settings 1-18, trimmed, '*' replaced; CurrentScriptName
    {"mouse buttons", MouseButtons},    // PrimaryButton, SecondaryButton
    {"main surface", MainSurfaceSize},  // window table; window 0: settings 2 and 3
    {"run modes", ModesAndHandlers},    // ResetModes, ArrayBase, run-mode handlers
    {"hooks", Hooks},                   // the calls lower layers make upward
    {"engine reset", Reset},            // EngineReset
};

// --- InitNext --------------------------------------------------------------

bool VarTable(Engine& e) {
  const GameSettings& st = e.runtime.settings;
  if (!AllocateVarTable(e, st.saved_vars, st.extra_vars)) return Fail(e, "variables", "no memory");
  return true;
}

bool ClearNames(Engine& e) {
  ClearScriptNames(e);
  return true;
}

bool DataDirectories(Engine& e) {
  const GameSettings& st = e.runtime.settings;
  // Everything the game writes goes to its own directory, never into the
  // game directory, which may be read-only or a disc image.
  std::string save = GameSaveDir(e.runtime.game, e.storage.save_dir);
  InitStorageRoots(e, e.runtime.game.dir, save, CdromPromptTexts{st.cdrom_caption, st.cdrom_label, st.cdrom_key});
  LogWrite(e.log, LogLevel::kInfo, "start-up: game id %s, game files written to %s", e.runtime.game.id.c_str(),
           e.storage.save_dir.c_str());
  // Writes killed before their rename leave temporaries that nothing else
  // would ever remove.
  if (int stale = Files(e).RemoveStaleTemporaries(e.storage.save_dir); stale > 0)
    LogWrite(e.log, LogLevel::kInfo, "start-up: removed %d temporary files of interrupted writes", stale);
  e.host.window->SetScreenshotDir(e.storage.save_dir);
  if (!ReadDataDirsFromRegistry(e, st.install_key.c_str(), st.cdrom_key.c_str()))
    return Fail(e, "data directories", "the install location cannot be read");
  return true;
}

bool InitSystemStep(Engine& e) {
  InitSystem(e);
  return true;
}

// Settings 7, 8 and 18: "EXE" for an archive appended to the executable,
// otherwise the list form when 7 and 8 are given.
bool Archive(Engine& e) {
  const std::string& exe = e.runtime.game.exe_path;
  std::string name = exe.empty() ? std::string() : exe.substr(exe.rfind('/') + 1);
  const GameSettings& st = e.runtime.settings;
  if (!OpenArchiveAtStart(e, name.c_str(), st.archive_data.c_str(), st.archive_list.c_str(), st.archive_tag.c_str()))
    return Fail(e, "archive", "the archive cannot be opened");
  return true;
}

bool FirstScript(Engine& e) {
  if (!LoadFirstScript(e))
    return Fail(e, "first script", std::string(e.script.calls.current_script_name) + " cannot be loaded");
  return true;
}

bool Palette(Engine& e) {
  InitPalette(e);
  return true;
}

bool TextWindow(Engine& e) {
  const GameSettings& st = e.runtime.settings;
  return InitTextWindow(e, st.glyph_width, st.glyph_height);
}

bool MainSurface(Engine& e) {
  const MainWindowState& w = e.runtime.window;
  if (!CreateMainSurface(e, w.surface_w, w.surface_h)) return Fail(e, "main surface", "window 0 cannot be created");
  return true;
}

bool Commands(Engine& e) {
  InitCommandTable(e);
  InstallTrace(e);
  return true;
}

bool Libraries(Engine& e) {
  ClearLibraries(e);
  return true;
}

// Windows 256-258, the work surfaces of selections (settings 13 and 14).
bool SelectSurfaces(Engine& e) {
  SetSelectSurfaceSize(e, e.runtime.settings.select_width, e.runtime.settings.select_height);
  if (!CreateSelectSurfaces(e, e.graphics.select_depth)) return Fail(e, "selection surfaces", "they cannot be created");
  return true;
}

bool EngineTimer(Engine& e) {
  while (!e.host.events->SetTimer(kEngineTimerId, kEngineTimerPeriod)) {
    int a =
        SystemBox(e, "タイマーが使用できません", e.runtime.settings.caption.c_str(), kBoxRetryCancel | kBoxIconWarning);
    if (a != kIdRetry) return Fail(e, "timer", "no timer");
  }
  return true;
}

// The order of InitNext. The text window and the menu join as their
// subsystems arrive.
bool Menus(Engine& e) {
  InitMenus(e);
  return true;
}

const Step kInitNext[] = {
    {"menus", Menus},                        // MenuSlots: the menu bar with its help menu
    {"variables", VarTable},                 // VarTable and its defaults
    {"names", ClearNames},                   // event and nested-text names, GosubTextStack
    {"data directories", DataDirectories},   // ExeDir; install and CD-ROM directories (settings 9, 15)
    {"system", InitSystemStep},              // the desktop's directories, the OS identity
    {"archive", Archive},                    // settings 7, 8, 18
    {"first script", FirstScript},           // INIT.SO4 into level 0, ScriptReset
    {"palette", Palette},                    // the initial and the game palette
    {"text window", TextWindow},             // TextFont and GlyphBitmap (settings 10 and 11)
    {"main surface", MainSurface},           // window 0's 8-bit surface
    {"command table", Commands},             // InitCommandTable, --trace
    {"libraries", Libraries},                // LibTable
    {"selection surfaces", SelectSurfaces},  // windows 256-258: settings 13 and 14
    {"engine timer", EngineTimer},           // timer 100, 16 ms
};

template <size_t N>
bool RunSteps(Engine& e, const Step (&steps)[N]) {
  for (const Step& s : steps) {
    if (!s.run(e)) {
      LogWrite(e.log, LogLevel::kError, "start-up: step \"%s\" failed", s.name);
      return false;
    }
  }
  return true;
}

}  // namespace

bool InitPre(Engine& e) { return RunSteps(e, kInitPre); }

bool InitNext(Engine& e) { return RunSteps(e, kInitNext); }

void InstallEngineHooks(Engine& e) {
  EngineHooks& h = e.hooks;
  h.finish_load_game = FinishLoadGame;
  h.tick_for_wait = TickForWait;
  h.window_closing = StopVideoOfWindow;
  h.send_command = [](Engine& en, uint16_t command) {
    // Sent, not posted: the menu event is entered before anything else.
    HostEvent ev;
    ev.kind = HostEventKind::kCommand;
    ev.code = command;
    MainWndProc(en, ev);
  };
  h.debug_monitor = DebugMonitor;
  h.select_key = [](Engine& en, int32_t vk, bool up) { SelectKeyReaction(en, vk, up ? 1 : 0); };
  h.select_has_key = SelectHasKey;
  h.select_mouse = SelectMouseReaction;
  // Calls between subsystems of one layer, set here so that neither side
  // holds a global: the wait mark plays animation slots, selections draw
  // and hit-test icon-library options by the icon library.
  e.text.animation = {AnimeRestart, AnimeStop, AnimeStopAll};
  e.text.select.icons = {IconOptionHit, DrawIconOption, IconOptionFirstRect};
}

std::string GameSaveDir(const GameLocation& game, const std::string& chosen) {
  if (!chosen.empty()) return chosen;
  return DefaultSaveDir(game.id.empty() ? "game" : game.id);
}

void EngineReset(Engine& e) {
  for (const ResetStep& s : kEngineReset) s.run(e);
}

int WinMain(Engine& e, HostClient& client) {
  SetCurrentScriptName(e, "");
  if (!InitPre(e)) {
    SystemBox(e, "初期化に失敗しました(InitPre)", "qelbo", kBoxOk | kBoxIconWarning);
    Shutdown(e);
    return kStartFailed;
  }
  const MainWindowState& w = e.runtime.window;
  if (!e.host.window->CreateMainWindow(e.runtime.settings.caption, w.surface_w, w.surface_h)) {
    LogWrite(e.log, LogLevel::kError, "start-up: the main window cannot be created");
    Shutdown(e);
    return kStartFailed;
  }
  e.runtime.window.stored_w = w.surface_w;
  e.runtime.window.stored_h = w.surface_h;
  e.host.window->ShowMainWindow();
  if (!InitNext(e)) {
    SystemBox(e, "初期化に失敗しました(InitNext)", e.runtime.settings.caption.c_str(), kBoxOk | kBoxIconWarning);
    Shutdown(e);
    return kStartFailed;
  }
  return e.host.events->RunMessageLoop(client);
}
