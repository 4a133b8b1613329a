/*
 * Turns a command line into one complete run of a game and an exit status. The options are parsed
 * first; the run then loads the input script, locates the game, picks a windowed or headless host
 * and hands control to WinMain with a client that sees the host's events. That client steps the
 * engine on timer events, feeds in scripted input by step number and watches for signals, quit
 * requests and the tick limit. Outputs must be written while the engine is still up, so both the
 * window's destruction and the return from WinMain trigger them, and a shared record lets only the
 * first call act. The exit status is chosen last, from what the client and the engine recorded.
 */
#include "runtime/player.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "debug/monitor_panels.h"
#include "formats/wav.h"
#include "platform/civil_time.h"
#include "platform/dated_wall_clock.h"
#include "platform/files/file_system.h"
#include "platform/headless/headless_host.h"
#include "platform/logger.h"
#include "platform/png_writer.h"
#include "platform/vk.h"
#include "runtime/engine.h"
#include "runtime/main_window.h"
#include "runtime/player_quit.h"
#include "runtime/present.h"
#include "runtime/settings.h"
#include "runtime/shutdown.h"
#include "runtime/startup.h"
#include "runtime/trace.h"
#include "script/variables.h"

namespace {

// Timer events with this code count as engine steps; a timer with another code goes to the window
// procedure uncounted.
constexpr int kEngineTimerId = 100;

// Folds ASCII letters only, whatever the locale, so the bytes of a UTF-8 name pass through
// unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Base 0 lets strtoll read the prefix: "16" and "0x10" both give 16, while "010" is octal and
// gives 8. The whole string must be used up, so "12x" fails, and `out` is left alone on failure.
bool ParseNumber(const std::string& s, int64_t* out) {
  // strtoll would stop at once on an empty string with *end at the terminator, which the test
  // below would take for a valid 0.
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a stale value would reject
  // a good number.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno || *end) return false;
  *out = v;
  return true;
}

// Goes through 64 bits so that a value such as 3000000000 is refused instead of being cut down to
// 32 bits.
bool ParseInt(const std::string& s, int32_t* out) {
  int64_t v;
  if (!ParseNumber(s, &v) || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Everything the run leaves behind, written before the engine shuts down.
struct RunEnd {
  // A reference to the caller's options, which must outlive this record.
  const PlayerOptions& opt;
  bool done = false;
  bool output_failed = false;  // an output the options asked for was not written
};

// Reached twice in an ordinary run: when the window is destroyed, while its picture can still be
// taken, and after WinMain for runs that ended without that event. A failed output is logged and
// remembered, and the remaining ones are still tried.
void WriteOutputs(Engine& e, Host& host, RunEnd& end) {
  if (end.done) return;
  // Set before the work starts, so a destroy event arriving during it cannot begin a second round.
  end.done = true;
  const PlayerOptions& opt = end.opt;
  if (!opt.dump_vars.empty()) {
    std::FILE* f = std::fopen(opt.dump_vars.c_str(), "w");
    if (!f) {
      LogWrite(e.log, LogLevel::kError, "cannot write %s", opt.dump_vars.c_str());
      end.output_failed = true;
    } else {
      // Only non-zero entries are written, each with its index: a table of 0, 7, 0, -1 gives the
      // lines "1 7" and "3 -1".
      const auto& t = e.script.vars.table;
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i] != 0) std::fprintf(f, "%zu %d\n", i, t[i]);
      std::fclose(f);
    }
  }
  if (!opt.screenshot.empty()) {
    // The composed picture, the same the windowed host is shown.
    std::string why;
    if (!WriteScreenshot(e, opt.screenshot, &why)) {
      LogWrite(e.log, LogLevel::kError, "screenshot: %s", why.c_str());
      end.output_failed = true;
    } else
      LogWrite(e.log, LogLevel::kInfo, "screenshot: %s", opt.screenshot.c_str());
  }
  if (!opt.audio_out.empty() && e.media.capture) {
    const auto& pcm = *e.media.capture;
    // Samples are 16-bit, so two bytes each: one second of 48 kHz stereo is 96000 samples and
    // 192000 bytes.
    std::vector<uint8_t> bytes(pcm.size() * 2);
    std::memcpy(bytes.data(), pcm.data(), bytes.size());
    auto image = BuildWaveImage(PcmFormat(2, kMixRate, 16), bytes);
    std::FILE* f = std::fopen(opt.audio_out.c_str(), "wb");
    bool ok = f && std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // Buffered data may reach the disk only at fclose, so a full disk can show up here after
    // fwrite reported success.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
      LogWrite(e.log, LogLevel::kError, "cannot write %s", opt.audio_out.c_str());
      end.output_failed = true;
    }
  }
  // Runs after the outputs, under the same once-only guard, and also when one of them failed.
  if (opt.at_end) opt.at_end(e, host);
}

// Passes events to the main window procedure, delivers --input lines and
// counts engine steps.
class PlayerClient : public HostClient {
 public:
  PlayerClient(Engine& e, Host& host, const PlayerOptions& opt, const std::vector<InputLine>& input,
               HeadlessHost* headless, RunEnd& end)
      : e_(e), host_(host), opt_(opt), input_(input), headless_(headless), end_(end) {}

  // The order matters: a pending signal is acted on first, outputs are saved before the destroy
  // event goes further, and the quit filter may swallow the event. What remains is either an
  // ordinary event for the window procedure or an engine step.
  void HandleEvent(const HostEvent& ev) override {
    // The handler only stores a number, so the signal takes effect at the next event. Once
    // quit_.signal is set, later events do not repeat the request.
    if (opt_.signal && *opt_.signal && !quit_.signal) QuitOnSignal(e_, quit_, *opt_.signal);
    if (ev.kind == HostEventKind::kDestroy) WriteOutputs(e_, host_, end_);
    if (PlayerQuitFilter(e_, quit_, ev)) return;
    if (ev.kind != HostEventKind::kTimer || ev.code != kEngineTimerId) {
      MainWndProc(e_, ev);
      return;
    }
    // --ticks 0 runs no step at all.
    if (opt_.ticks >= 0 && steps_ >= static_cast<uint64_t>(opt_.ticks)) {
      if (!tick_limit_) {
        tick_limit_ = true;
        if (!e_.runtime.stopping) e_.host.events->PostQuit(kExitTickLimit);
      }
      return;
    }
    // Counted before input is delivered, so the first step is number 1, as in the input file.
    ++steps_;
    // In a window the lines go in here, just before their step. A headless run gets them through
    // Inject instead; doing both would share one cursor between two routes.
    if (!headless_) Deliver(steps_);
    // Actions taken on the panels are applied before the step, so that step already sees them;
    // Tick follows once the step is done.
    if (panels) panels->RunActions();
    MainWndProc(e_, ev);
    if (panels) panels->Tick();
    // With --ticks 3, the third timer runs its step in full and then posts the quit, so exactly
    // three steps are executed.
    if (opt_.ticks >= 0 && steps_ >= static_cast<uint64_t>(opt_.ticks) && !tick_limit_) {
      tick_limit_ = true;
      if (!e_.runtime.stopping) e_.host.events->PostQuit(kExitTickLimit);
    }
  }

  // Lines for step `step` (1-based), straight to the window procedure.
  void Deliver(uint64_t step) {
    while (next_ < input_.size() && input_[next_].step <= step) MainWndProc(e_, input_[next_++].event);
  }
  // Lines for step `step`, queued on the headless host ahead of its tick.
  void Inject(HeadlessHost& h, uint64_t step) {
    // Relies on the lines being sorted by step, because the cursor stops at the first later one.
    // Using <= also picks up lines whose step has already gone by.
    while (next_ < input_.size() && input_[next_].step <= step) {
      // The cursor moves on before the event is handed over, so a line is not taken twice if
      // handling it leads back here.
      const HostEvent& ev = input_[next_++].event;
      // A menu line is a click on the item the menus show, if there is one.
      if (ev.kind == HostEventKind::kCommand)
        h.ChooseMenuItem(ev.code);
      else
        h.InjectEvent(ev);
    }
  }

  // A run already stopping for another reason, such as a signal or an error, is not reported as a
  // tick limit even if the count was reached.
  bool TickLimitHit() const { return tick_limit_ && !e_.runtime.stopping; }

  MonitorPanels* panels = nullptr;  // what the player did to the debug monitors
  const PlayerQuitState& quit() const { return quit_; }

 private:
  Engine& e_;
  Host& host_;
  const PlayerOptions& opt_;
  const std::vector<InputLine>& input_;
  // Null in a windowed run; this is what decides which route delivers the scripted input.
  HeadlessHost* headless_;
  RunEnd& end_;
  uint64_t steps_ = 0;
  // Index of the first input line not yet delivered; it only moves forward.
  size_t next_ = 0;
  bool tick_limit_ = false;
  PlayerQuitState quit_;
};

// The suffix may be in either case, but something must come before it: "a.PNG" passes, while
// ".png" and "shots/.png" are refused as names without a stem.
bool EndsWithPng(const std::string& name) {
  return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".png" && name[name.size() - 5] != '/';
}

// An empty file is a success with empty text. Carriage returns are kept, and ParseInputScript
// later drops them as white space.
bool ReadText(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  *out = ss.str();
  return true;
}

}  // namespace

// The exit statuses listed here restate PlayerExit and the options restate ParsePlayerArgs, so a
// change there needs one here too.
const char* PlayerUsage() {
  return "usage: qelbo [OPTIONS] [GAME]\n"
         "Plays one game. GAME is the game's directory, its Windows executable or\n"
         "its .cfg file; without GAME the bundled demo runs.\n"
         "\n"
         "  --headless          no window and no audio: a virtual clock, as fast as possible\n"
         "  --ticks N           end after N engine steps (exit status 3)\n"
         "  --input FILE        input events by engine step (see docs/headless.md)\n"
         "  --answer LIST       answers for boxes and dialogs in order, e.g. retry,cancel,ok+text=NAME\n"
         "  --screenshot FILE   at the end, write what the main window shows as PNG\n"
         "  --dump-vars FILE    at the end, write 'NUMBER VALUE' for every variable not 0\n"
         "  --log FILE          log boxes, fatal stops and how the run ended\n"
         "  --audio-out FILE    write the run's mixed sound as a WAVE file (48 kHz stereo)\n"
         "  --soundfont FILE    the General MIDI SoundFont for MIDI music\n"
         "  --trace             log every executed instruction, disassembled\n"
         "  --save-dir DIR      where the game's saves and written files go (and F12 screenshots)\n"
         "  --game-id ID        the name of the game's save directory under $XDG_DATA_HOME/qelbo\n"
         "                      (default: from the game's real directory and executable)\n"
         "  --print-save-dir    print the game's save directory and end\n"
         "  --plugin-dir DIR    a folder of native picture plug-ins (NAME.spi.so, docs/plugins.md)\n"
         "  --uninstall-data    when the game uninstalls itself, remove its writable directory too\n"
         "  --scale MODE        integer, fit (default) or stretch: how the picture fills a\n"
         "                      window of another size; Alt+Enter toggles full screen\n"
         "  --date YYYY-MM-DDTHH:MM:SS\n"
         "                      the date and time the game's clock starts at (headless\n"
         "                      default 2000-01-01T12:00:00; in a window, the real time)\n"
         "  --exe NAME          which executable of the directory is the game's\n"
         "  --font0 FILE        the fixed-pitch text face (default IPA Gothic)\n"
         "  --font1 FILE        the proportional text face (default IPA P Gothic)\n"
         "  --version           print the version\n"
         "  --help              this text\n"
         "\n"
         "In a window: Alt+Enter full screen, F12 a screenshot, Ctrl+Q (or closing twice\n"
         "within 2 s) asks whether to quit.\n"
         "\n"
         "Exit status: 0 the game ended, 1 it stopped after an error box,\n"
         "2 it could not start, 3 --ticks ran out first, 4 the player quit,\n"
         "5 an output (--screenshot, --dump-vars, --audio-out) could not be written,\n"
         "128+N signal N ended the run.\n";
}

// Starts from default options and stops at the first error, leaving `out` partly filled. A
// repeated option overwrites the earlier value, and --help does not end parsing, so a bad option
// after it still fails.
bool ParsePlayerArgs(int argc, const char* const* argv, PlayerOptions* out, std::string* error) {
  *out = PlayerOptions{};
  // The complete command line, program name included, is kept for the game starting itself again.
  for (int i = 0; i < argc; ++i) out->argv.push_back(argv[i]);
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves the loop index past it. The argument is not inspected, so
    // in "--log --trace" the log file is named "--trace".
    auto value = [&](std::string* dst) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *dst = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      out->help = true;
    } else if (a == "--version") {
      out->version = true;
    } else if (a == "--headless") {
      out->headless = true;
    } else if (a == "--trace") {
      out->trace = true;
    } else if (a == "--uninstall-data") {
      out->uninstall_data = true;
    } else if (a == "--ticks") {
      if (!value(&v)) return false;
      if (!ParseNumber(v, &out->ticks) || out->ticks < 0) {
        *error = "--ticks needs a number of steps, not " + v;
        return false;
      }
    } else if (a == "--answer") {
      if (!value(&v) || !ParseAnswers(v, &out->answers, error)) return false;
    } else if (a == "--input") {
      if (!value(&out->input_file)) return false;
    } else if (a == "--screenshot") {
      if (!value(&out->screenshot)) return false;
      if (!EndsWithPng(out->screenshot)) {
        *error = "--screenshot writes a PNG file: the name must end in .png, not " + out->screenshot;
        return false;
      }
    } else if (a == "--dump-vars") {
      if (!value(&out->dump_vars)) return false;
    } else if (a == "--audio-out") {
      if (!value(&out->audio_out)) return false;
    } else if (a == "--soundfont") {
      if (!value(&out->soundfont)) return false;
    } else if (a == "--log") {
      if (!value(&out->log_file)) return false;
    } else if (a == "--save-dir") {
      if (!value(&out->save_dir)) return false;
    } else if (a == "--game-id") {
      if (!value(&out->game_id)) return false;
      if (!ValidGameId(out->game_id)) {
        *error = "--game-id takes letters, digits, '-', '_' and '.' (at most 100), not " + out->game_id;
        return false;
      }
    } else if (a == "--print-save-dir") {
      out->print_save_dir = true;
    } else if (a == "--plugin-dir") {
      if (!value(&out->plugin_dir)) return false;
    } else if (a == "--scale") {
      if (!value(&v)) return false;
      if (!ParseScaleMode(v, &out->scale)) {
        *error = "--scale takes integer, fit or stretch, not " + v;
        return false;
      }
    } else if (a == "--date") {
      if (!value(&v)) return false;
      if (!ParseDateTime(v, &out->date)) {
        *error = "--date takes YYYY-MM-DDTHH:MM:SS (1970 or later), not " + v;
        return false;
      }
      // Kept apart from the value because 0 is itself a valid date, the start of 1970.
      out->date_set = true;
    } else if (a == "--exe") {
      if (!value(&out->exe)) return false;
    } else if (a == "--font0") {
      if (!value(&out->fonts.file[0])) return false;
    } else if (a == "--font1") {
      if (!value(&out->fonts.file[1])) return false;
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (out->game.empty()) {
      out->game = a;
    } else {
      *error = "more than one game given: " + a;
      return false;
    }
  }
  return true;
}

bool ParseAnswers(const std::string& list, std::vector<HeadlessAnswer>* out, std::string* error) {
  return ParseAnswerList(list, out, error);
}

// Tries names first, then single characters, then numbers, so "5" is the digit key and not code 5;
// "0x5" gives code 5. Names ignore case.
int KeyCodeByName(const std::string& raw) {
  std::string n = Lower(raw);
  static const struct {
    const char* name;
    int vk;
  } kKeys[] = {{"return", kVkReturn}, {"enter", kVkReturn},    {"space", kVkSpace},  {"escape", kVkEscape},
               {"esc", kVkEscape},    {"tab", kVkTab},         {"up", kVkUp},        {"down", kVkDown},
               {"left", kVkLeft},     {"right", kVkRight},     {"pageup", kVkPrior}, {"pagedown", kVkNext},
               {"shift", kVkShift},   {"control", kVkControl}, {"ctrl", kVkControl}, {"backspace", kVkBack}};
  for (const auto& k : kKeys)
    if (n == k.name) return k.vk;
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return kVkA + (n[0] - 'a');
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return kVk0 + (n[0] - '0');
  if (n.size() == 7 && n.compare(0, 6, "numpad") == 0 && n[6] >= '0' && n[6] <= '9') return kVkNumpad0 + (n[6] - '0');
  // Needs a digit from 1 to 9 after the f, so a lone "f" has already been taken as the letter and
  // "f01" is unknown. "f12" gives kVkF1 + 11; "f17" is out of range and ends as -1.
  if (n.size() >= 2 && n[0] == 'f' && n[1] >= '1' && n[1] <= '9') {
    int32_t f;
    if (ParseInt(n.substr(1), &f) && f >= 1 && f <= 16) return kVkF1 + f - 1;
  }
  // A raw code must fit 0 to 255: "65" and "0x41" name the same key, and "256" is unknown.
  if (!n.empty() && n[0] >= '0' && n[0] <= '9') {
    int32_t v;
    if (ParseInt(n, &v) && v >= 0 && v <= 255) return v;
  }
  return -1;
}

// Each line becomes one or more events: "10 mouse click left 320 240" yields a button down and a
// button up, both at step 10 and the same position. The first bad line ends parsing with its
// number.
bool ParseInputScript(const std::string& text, const std::string& file, std::vector<InputLine>* out,
                      std::string* error) {
  out->clear();
  std::stringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    *error = file + ":" + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    size_t hash = line.find('#');
    // A # cuts the rest of the line wherever it stands, and a line left blank is skipped but still
    // counted, so error positions match the file.
    if (hash != std::string::npos) line.resize(hash);
    std::stringstream ws(line);
    std::vector<std::string> w;
    for (std::string t; ws >> t;) w.push_back(t);
    if (w.empty()) continue;
    int64_t step;
    if (!ParseNumber(w[0], &step) || step < 1) return fail("a line starts with the step number (1 or more)");
    std::string what = Lower(w.size() > 1 ? w[1] : "");
    auto add = [&](HostEventKind kind, int32_t code, int32_t x, int32_t y) {
      InputLine l;
      l.step = static_cast<uint64_t>(step);
      l.event.kind = kind;
      l.event.code = code;
      l.event.x = x;
      l.event.y = y;
      out->push_back(l);
    };
    if (what == "key") {
      if (w.size() != 4) return fail("expected: STEP key down|up|press KEY");
      int vk = KeyCodeByName(w[3]);
      if (vk < 0) return fail("unknown key " + w[3]);
      std::string how = Lower(w[2]);
      // A press satisfies both this test and the next, giving down then up in the same step. An
      // unknown word satisfies neither and is refused after them, with nothing added.
      if (how == "down" || how == "press") add(HostEventKind::kKeyDown, vk, 0, 0);
      if (how == "up" || how == "press") add(HostEventKind::kKeyUp, vk, 0, 0);
      if (how != "down" && how != "up" && how != "press") return fail("key down, up or press, not " + w[2]);
    } else if (what == "mouse") {
      if (w.size() != 6) return fail("expected: STEP mouse down|up|click left|right|middle X Y");
      std::string how = Lower(w[2]), button = Lower(w[3]);
      int b = button == "left" ? kMouseLeft : button == "right" ? kMouseRight : button == "middle" ? kMouseMiddle : -1;
      if (b < 0) return fail("mouse button left, right or middle, not " + w[3]);
      int32_t x, y;
      if (!ParseInt(w[4], &x) || !ParseInt(w[5], &y)) return fail("mouse position X Y must be numbers");
      if (how != "down" && how != "up" && how != "click") return fail("mouse down, up or click, not " + w[2]);
      if (how == "down" || how == "click") add(HostEventKind::kMouseDown, b, x, y);
      if (how == "up" || how == "click") add(HostEventKind::kMouseUp, b, x, y);
    } else if (what == "move") {
      int32_t x, y;
      if (w.size() != 4 || !ParseInt(w[2], &x) || !ParseInt(w[3], &y)) return fail("expected: STEP move X Y");
      add(HostEventKind::kMouseMove, 0, x, y);
    } else if (what == "wheel") {
      int32_t d;
      if (w.size() != 3 || !ParseInt(w[2], &d)) return fail("expected: STEP wheel DELTA");
      add(HostEventKind::kMouseWheel, d, 0, 0);
    } else if (what == "close") {
      if (w.size() != 2) return fail("expected: STEP close");
      add(HostEventKind::kClose, 0, 0, 0);
    } else if (what == "menu") {
      int32_t id = 0;
      if (w.size() != 3 || !ParseInt(w[2], &id) || id < 0 || id > 0xFFFF)
        return fail("expected: STEP menu ID (0-65535)");
      add(HostEventKind::kCommand, id, 0, 0);
    } else if (what == "focus") {
      std::string how = Lower(w.size() == 3 ? w[2] : "");
      if (how == "out")
        add(HostEventKind::kFocusOut, 0, 0, 0);
      else if (how == "in")
        add(HostEventKind::kFocusIn, 0, 0, 0);
      else
        return fail("expected: STEP focus out|in");
    } else {
      return fail("unknown input \"" + (w.size() > 1 ? w[1] : std::string()) + "\"");
    }
  }
  // Delivered in step order; lines of one step keep their order.
  std::stable_sort(out->begin(), out->end(), [](const InputLine& a, const InputLine& b) { return a.step < b.step; });
  return true;
}

std::string FindDemoDir(const std::string& argv0) {
  std::vector<std::string> candidates;
  char self[4096];
  // readlink does not terminate the string, so its return value is used as the length. When it
  // fails, argv0 serves instead.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string bin = n > 0 ? std::string(self, static_cast<size_t>(n)) : argv0;
  // Keeps the trailing slash. Without a slash in the path, rfind gives npos, npos + 1 wraps to 0
  // and the directory is empty, making the candidates relative to the current directory.
  std::string dir = bin.substr(0, bin.rfind('/') + 1);
  candidates.push_back(dir + "demo");                 // beside the binary
  candidates.push_back(dir + "../demo");              // build/ in the source tree
  candidates.push_back(dir + "../share/qelbo/demo");  // installed
#ifdef QELBO_SOURCE_DIR
  candidates.push_back(std::string(QELBO_SOURCE_DIR) + "/demo");
#endif
  // The first candidate that exists as a directory wins, so a demo beside the binary comes before
  // an installed one.
  for (const std::string& c : candidates) {
    struct stat st;
    if (stat(c.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return c;
  }
  return {};
}

// Failures up to finding the game return kExitNoStart before a host exists. From WinMain on, each
// path goes through the status choice, Shutdown and the closing log line.
int RunPlayer(const PlayerOptions& opt, HostFactory window_host) {
  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  e.log.stderr_level = LogLevel::kWarn;
  // Opened before the other steps so that their errors reach the file; its own failure can only be
  // told on stderr.
  if (!opt.log_file.empty() && !LogOpenFile(e.log, opt.log_file)) {
    std::fprintf(stderr, "qelbo: cannot write the log %s\n", opt.log_file.c_str());
    return kExitNoStart;
  }
  std::vector<InputLine> input;
  if (!opt.input_file.empty()) {
    std::string text, error;
    if (!ReadText(opt.input_file, &text)) {
      LogWrite(e.log, LogLevel::kError, "cannot read the input file %s", opt.input_file.c_str());
      return kExitNoStart;
    }
    if (!ParseInputScript(text, opt.input_file, &input, &error)) {
      LogWrite(e.log, LogLevel::kError, "%s", error.c_str());
      return kExitNoStart;
    }
  }
  std::string why;
  if (!LocateGame(opt.game, opt.exe, &e.runtime.game, &why)) {
    LogWrite(e.log, LogLevel::kError, "%s", why.c_str());
    return kExitNoStart;
  }
  e.storage.game_dir = e.runtime.game.dir;
  // Replaces the derived id before GameSaveDir is given the game.
  if (!opt.game_id.empty()) e.runtime.game.id = opt.game_id;
  e.storage.save_dir = GameSaveDir(e.runtime.game, opt.save_dir);
  // Needs the located game for its directory, yet comes before the host is made, so no window
  // opens.
  if (opt.print_save_dir) {
    std::printf("%s\n", e.storage.save_dir.c_str());
    return kExitEnded;
  }
  if (opt.notes)
    std::fprintf(stderr, "qelbo: game id %s, saves in %s\n", e.runtime.game.id.c_str(), e.storage.save_dir.c_str());
  e.storage.plugin_dir = opt.plugin_dir;
  // The game's own executable starts this player again, with these options.
  e.system.shell.engine_argv = opt.argv;
  // argv[0] may be relative or a bare name, so it is replaced by the resolved path of the running
  // binary, and a later change of directory does not matter. If readlink fails, it stays as given.
  if (!e.system.shell.engine_argv.empty()) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) e.system.shell.engine_argv[0].assign(self, static_cast<size_t>(n));
    e.system.shell.engine_program = e.system.shell.engine_argv[0];
  }
  e.system.uninstall_removes_writable = opt.uninstall_data;
  e.text.font_config = opt.fonts;
  e.media.soundfont = opt.soundfont;
  // Owned by this function and only pointed to by the engine, so it has to stay in scope until
  // Shutdown is over.
  std::vector<int16_t> audio_capture;
  if (!opt.audio_out.empty()) e.media.capture = &audio_capture;

  std::unique_ptr<Host> host;
  if (!opt.headless && window_host) {
    PresentOptions present;
    present.scale = opt.scale;
    host = window_host(&e.log, present);
    if (!host) LogWrite(e.log, LogLevel::kWarn, "no usable display: playing headless, as with --headless");
  } else if (!opt.headless) {
    LogWrite(e.log, LogLevel::kWarn, "no window backend: playing headless");
  }
  HeadlessHost* headless = nullptr;
  // Serves three cases alike: --headless, no window factory, and a factory that found no display.
  // The raw pointer stays valid after the move because `host` then owns the object.
  if (!host) {
    auto h = std::make_unique<HeadlessHost>();
    h->log = &e.log;
    headless = h.get();
    host = std::move(h);
  }
  e.host = host->Services();
  e.media.use_audio_device = headless == nullptr;
  // The game's calendar from the given date on, at the pace of the host's
  // clock (virtual when headless).
  DatedWallClock dated;
  // Needs the host's event services, so it follows Services(). The clock is declared outside this
  // block because the engine keeps a pointer to it for the whole run.
  if (opt.date_set) {
    dated.Start(e.host.events, opt.date);
    e.host.wall = &dated;
  }
  if (headless) {
    for (const HeadlessAnswer& a : opt.answers) headless->QueueAnswer(a);
  } else if (!opt.answers.empty()) {
    LogWrite(e.log, LogLevel::kWarn, "--answer applies to headless runs; in a window the player answers");
  }
  if (opt.trace) EnableTrace(e);

  RunEnd end{opt};
  PlayerClient client(e, *host, opt, input, headless, end);
  MonitorPanels panels(e);
  // Null when the host cannot show monitors; client.panels then stays null and the steps skip the
  // panels.
  auto* monitor_host = dynamic_cast<MonitorHost*>(host.get());
  if (monitor_host) {
    monitor_host->SetMonitorSource(&panels);
    client.panels = &panels;
  }
  if (headless) {
    // The lines of one step are delivered in file order, each setting the
    // key state as it is handled (down shift, press p, up shift is Shift+P).
    headless->state_on_delivery = true;
    // The hook's count starts one lower than the script's steps, so n = 0 releases the lines of
    // step 1.
    headless->before_tick = [&client](HeadlessHost& h, uint64_t n) { client.Inject(h, n + 1); };
  }
  int code = WinMain(e, client);
  // `panels` is declared after `host` and so is destroyed first; the host must not keep pointing
  // to it.
  if (monitor_host) monitor_host->SetMonitorSource(nullptr);
  int status;
  const char* how;
  // The first match wins, so a recorded signal or player quit takes precedence over a tick limit
  // or a fatal error.
  if (code == kStartFailed) {
    status = kExitNoStart;
    how = "start-up failed";
  } else if (client.quit().reason == QuitReason::kSignal) {
    // SIGINT is 2 and gives 130. A session end is recorded as signal 0 and gives plain 128.
    status = kExitSignal + client.quit().signal;
    how = "a signal ended the run";
  } else if (client.quit().reason == QuitReason::kPlayer) {
    status = kExitQuit;
    how = "the player quit";
  } else if (client.TickLimitHit()) {
    status = kExitTickLimit;
    how = "the tick limit ran out";
  } else if (e.runtime.fatal_error) {
    status = kExitFatal;
    how = "fatal stop after an error box";
  } else {
    status = kExitEnded;
    how = "the game ended";
  }
  // Does nothing if the destroy event already wrote the outputs; after a failed start there is no
  // run to save.
  if (code != kStartFailed) WriteOutputs(e, *host, end);
  // Only a normal end or a tick limit gives way to the output error; a fatal stop, a player's quit
  // or a signal keeps its own status.
  if (end.output_failed && (status == kExitEnded || status == kExitTickLimit)) {
    status = kExitOutput;
    how = "an output could not be written";
  }
  // Outputs are done by now, so the engine can go; the log closes last, to take the final line.
  Shutdown(e);
  LogWrite(e.log, LogLevel::kInfo, "end: %s after %llu steps, exit status %d", how,
           static_cast<unsigned long long>(e.runtime.steps), status);
  LogClose(e.log);
  return status;
}
