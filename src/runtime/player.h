// The player: one game from its directory, in a window or headless, with
// scripted input and box answers, and what the run leaves behind (exit
// status, screenshot, variables, log).
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_answer.h"
#include "platform/host.h"
#include "platform/present_options.h"
#include "text/font.h"

struct Engine;
struct Logger;

enum PlayerExit : int {
  kExitEnded = 0,      // end, end_of_text, or the game closed its window
  kExitFatal = 1,      // stopped after an error box
  kExitNoStart = 2,    // bad usage, or start-up failed
  kExitTickLimit = 3,  // --ticks ran out first
  kExitQuit = 4,       // the player quit (a second close within 2 s, or Ctrl+Q, answered yes)
  kExitOutput = 5,     // the game ended, but --screenshot, --dump-vars or --audio-out failed
  kExitSignal = 128,   // + the signal's number: a signal (SIGINT, SIGTERM, SIGHUP) ended the run
};

// One line of an --input file: delivered just before engine step `step`
// (the first step is 1).
struct InputLine {
  uint64_t step = 0;
  HostEvent event;
};

struct PlayerOptions {
  std::string game;  // directory, executable or .cfg; empty: the demo
  std::string exe;
  bool headless = false;
  int64_t ticks = -1;  // -1: no limit
  std::string input_file, screenshot, dump_vars, log_file, save_dir;
  std::string game_id;          // --game-id: the writable directory's name, for a game that moved
  bool print_save_dir = false;  // print the save directory and end
  bool notes = false;           // one-line notes on stderr (the save directory); the binary sets it
  std::string audio_out;        // the run's mixed sound as a WAVE file
  std::string soundfont;        // the General MIDI SoundFont
  std::string plugin_dir;       // native picture plug-ins besides the game folder's
  std::vector<HeadlessAnswer> answers;
  bool trace = false;
  FontConfig fonts;                   // --font0, --font1
  ScaleMode scale = ScaleMode::kFit;  // how the windowed host fills a window of another size
  // --date: the calendar starts at this date (seconds since 1970-01-01 00:00
  // of the date read without a time zone) instead of the host's own.
  bool date_set = false;
  int64_t date = 0;
  bool help = false, version = false;
  // Set by the binary's signal handler to the signal's number; the run then
  // ends in order. Null: no signals are watched.
  const volatile std::sig_atomic_t* signal = nullptr;
  // --uninstall-data: an uninstall the game asks for also removes its
  // writable directory (saves included).
  bool uninstall_data = false;
  std::vector<std::string> argv;  // the command line, for the game starting itself again
  // For tests: called when the run ends, before the engine shuts down.
  std::function<void(Engine&, Host&)> at_end;
};

using HostFactory = std::unique_ptr<Host> (*)(Logger* log, const PresentOptions& present);

// Command-line parsing; false with `error` for bad usage.
bool ParsePlayerArgs(int argc, const char* const* argv, PlayerOptions* out, std::string* error);
const char* PlayerUsage();

// The --input grammar (docs/headless.md); errors as "FILE:LINE: what".
bool ParseInputScript(const std::string& text, const std::string& file, std::vector<InputLine>* out,
                      std::string* error);
// "retry,cancel,ok+text=NAME" to box and dialog answers.
bool ParseAnswers(const std::string& list, std::vector<HeadlessAnswer>* out, std::string* error);
// A key name of the --input grammar (or a number) to a virtual-key code, -1 if unknown.
int KeyCodeByName(const std::string& name);

// Plays the game. `window_host` makes the windowed host (null when there
// is no display); without it, or with --headless, the run is headless.
int RunPlayer(const PlayerOptions& options, HostFactory window_host);

// The bundled demo's directory relative to the player binary `argv0`, or
// empty when it is not there.
std::string FindDemoDir(const std::string& argv0);
