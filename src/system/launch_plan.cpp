/*
 * Turns a command line into a plan and carries it out: start the engine again, hand a document or
 * address to the desktop's opener, or refuse with a reason. PlanLaunch splits the line and picks
 * the word that matters, and PlanTarget decides what it is. Nothing starts until RunLaunchPlan
 * gets the plan. EntryExec makes an argument list from the same plan without running it.
 */
#include "system/launch_plan.h"

#include <stdlib.h>

#include <memory>

#include "platform/files/cp932_names.h"
#include "platform/logger.h"
#include "platform/process_launch.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "storage/file_access.h"

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// The prefix must be given in lower case, since only s is folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// Documents the desktop may open for a game; programs and scripts never.
bool IsDocument(std::string_view name) {
  // Only the part after the last dot counts, so "readme.txt.exe" is no document.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext = Lower(name.substr(dot + 1));
  for (const char* d : {"txt", "htm", "html", "pdf", "rtf"})
    if (ext == d) return true;
  return false;
}

bool IsAddress(std::string_view t) {
  if (!StartsWithNoCase(t, "http://") && !StartsWithNoCase(t, "https://") && !StartsWithNoCase(t, "mailto:"))
    return false;
  // The cast keeps bytes above 0x7F from counting as negative and being refused.
  for (char c : t)
    if (static_cast<uint8_t>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

// Programs that only ever show what they are given: notepad README.TXT
// opens README.TXT.
bool IsViewer(std::string_view program) {
  // Reduces the program to its bare name: "C:\WINDOWS\NOTEPAD.EXE" becomes "notepad".
  std::string p = Lower(program);
  size_t cut = FindLastBackslash(p);
  if (cut != std::string::npos) p = p.substr(cut + 1);
  if (p.size() > 4 && p.compare(p.size() - 4, 4, ".exe") == 0) p.resize(p.size() - 4);
  for (const char* v : {"notepad", "write", "wordpad", "explorer", "start"})
    if (p == v) return true;
  return false;
}

std::string RealPath(const std::string& path) {
  // realpath allocates its result with malloc, so free must release it. A path that cannot be
  // resolved gives an empty string.
  std::unique_ptr<char, decltype(&free)> r(realpath(path.c_str(), nullptr), &free);
  return r ? std::string(r.get()) : std::string();
}

// An installer's copy of the game's executable (same name, same bytes)
// is the game too.
bool IsCopyOf(Engine& e, const std::string& path, const std::string& exe) {
  std::string a = Lower(path.substr(path.rfind('/') + 1)), b = Lower(exe.substr(exe.rfind('/') + 1));
  // The cheap name test comes first, so both files are read whole only when the names agree.
  if (a != b) return false;
  std::vector<uint8_t> x, y;
  DiskFileSystem& fs = Files(e);
  return fs.ReadHostFile(path, &x) && fs.ReadHostFile(exe, &y) && x == y;
}

LaunchPlan Refuse(std::string why) {
  LaunchPlan p;
  p.reason = std::move(why);
  return p;
}

LaunchPlan PlanTarget(Engine& e, const std::string& target, const std::string& directory) {
  // Addresses are tested first because they name no file and would fail the lookup below.
  if (IsAddress(target)) {
    LaunchPlan p;
    p.kind = LaunchKind::kOpen;
    p.argv = {e.system.shell.opener, Cp932ToUtf8(target)};
    p.reason = Cp932ToUtf8(target);
    return p;
  }
  std::string name = target;
  // Only a bare name is joined to the directory: "README.TXT" in "C:\GAME" becomes
  // "C:\GAME\README.TXT". A name with a backslash or a drive letter is used as it stands.
  if (!HasBackslash(name) && !(name.size() >= 2 && name[1] == ':') && !directory.empty()) {
    name = directory;
    if (!EndsInBackslash(name)) name += '\\';
    name += target;
  }
  std::string path;
  if (name.size() >= kNameBuffer || !Files(e).ResolveExisting(name, &path))
    return Refuse(Cp932ToUtf8(target) + " is not a file of the game");
  const std::string& exe = e.runtime.game.exe_path;
  // Resolved paths are compared, so a symbolic link to the executable counts as the game.
  if (!exe.empty() && (RealPath(path) == RealPath(exe) || IsCopyOf(e, path, exe))) {
    if (e.system.shell.engine_argv.empty()) return Refuse("no command starts the engine again");
    LaunchPlan p;
    p.kind = LaunchKind::kEngine;
    p.argv = e.system.shell.engine_argv;
    p.reason = "the game again";
    return p;
  }
  if (!IsDocument(target)) return Refuse(Cp932ToUtf8(target) + " is neither the game nor a document of it");
  LaunchPlan p;
  p.kind = LaunchKind::kOpen;
  // The opener is a host program, so it gets the resolved path and not the game's own name for the
  // file.
  p.argv = {e.system.shell.opener, path};
  p.reason = path;
  return p;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> out;
  std::string cur;
  // any tells an empty quoted word from no word at all: a "" b gives three words, the second one
  // empty. Quotes are dropped and may open inside a word; a backslash escapes nothing, so paths
  // keep theirs.
  bool quoted = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // A double-byte character is copied as a pair, so its second byte is not tested as a quote or
    // blank.
    if (IsCp932Lead(c) && i + 1 < line.size()) {
      cur += c;
      cur += line[++i];
      any = true;
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

LaunchPlan PlanLaunch(Engine& e, const std::string& command_line, const std::string& directory) {
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return Refuse("an empty command line");
  // For a viewer the first argument is the real target, and later words are ignored. A viewer
  // without arguments is judged like any other target.
  if (words.size() >= 2 && IsViewer(words[0])) return PlanTarget(e, words[1], directory);
  // The game's own arguments are its options to itself; a new engine takes ours.
  return PlanTarget(e, words[0], directory);
}

// A plan that is not refused must have a non-empty argv, since its first element is used in the
// failure message.
bool RunLaunchPlan(Engine& e, const LaunchPlan& plan, const char* what) {
  if (plan.kind == LaunchKind::kRefused) {
    LogWrite(e.log, LogLevel::kWarn, "%s: refused: %s", what, plan.reason.c_str());
    return false;
  }
  ReapPrograms(&e.system.children);
  std::string why;
  int pid = LaunchProgram(plan.argv, std::string(), &why);
  if (pid < 0) {
    LogWrite(e.log, LogLevel::kWarn, "%s: %s cannot start: %s", what, plan.argv[0].c_str(), why.c_str());
    return false;
  }
  // Only a program that did start is added to the list that ReapPrograms gets before each launch.
  e.system.children.push_back(pid);
  LogWrite(e.log, LogLevel::kInfo, "%s: %s %s (pid %d)", what, plan.kind == LaunchKind::kEngine ? "started" : "opened",
           plan.reason.c_str(), pid);
  return true;
}

std::vector<std::string> EntryExec(const Engine& e, const LaunchPlan& plan) {
  if (plan.kind != LaunchKind::kEngine) return plan.argv;
  const ShellPaths& s = e.system.shell;
  // engine_program, if set, replaces the first word of the plan; the plan's other words are not
  // carried over.
  std::string program = !s.engine_program.empty() ? s.engine_program : plan.argv[0];
  std::vector<std::string> argv = {program};
  const std::string& exe = e.runtime.game.exe_path;
  if (!exe.empty()) {
    argv.push_back("--exe");
    // With the executable "/g/GAME.EXE" and the directory "/g", the arguments after the program
    // are --exe, GAME.EXE and /g.
    argv.push_back(exe.substr(exe.rfind('/') + 1));
  }
  argv.push_back(e.runtime.game.dir);
  return argv;
}
