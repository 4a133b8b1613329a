/*
 * Turns the bracketed command text of an installer into menu entries and removals. ParseProgman
 * splits the whole text first, and ProgmanExecute then carries the commands out in order, so a
 * syntax error changes nothing. Added items pass through PlanLaunch and EntryExec before an entry
 * is written. The current group lives in the engine state, so items added by a later call still go
 * to the group named earlier.
 */
#include "system/progman.h"

#include "platform/files/cp932_names.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "system/desktop_entries.h"
#include "system/launch_plan.h"

namespace {

// Folds ASCII letters only and byte by byte. It is for comparing command names; the second byte of
// a CP932 character can lie in the same range, so text to be shown should not go through it.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

// Commands are appended as they are read, so a false result can leave the earlier ones in out; the
// caller has to drop them.
bool ParseProgman(std::string_view text, std::vector<ProgmanCommand>* out) {
  out->clear();
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  };
  skip();
  if (i == text.size()) return false;
  while (i < text.size()) {
    if (text[i] != '[') return false;
    ++i;
    ProgmanCommand c;
    while (i < text.size() && text[i] != '(' && text[i] != ']') c.name += text[i++];
    c.name = Trim(c.name);
    if (i < text.size() && text[i] == '(') {
      ++i;
      std::string arg;
      bool quoted = false, closed = false;
      for (; i < text.size(); ++i) {
        char ch = text[i];
        if (IsCp932Lead(ch) && i + 1 < text.size()) {
          arg += ch;
          arg += text[++i];
        } else if (ch == '"') {
          // Quotes are dropped and only switch the meaning of commas and parentheses: `"a,b",c`
          // gives the two arguments `a,b` and `c`.
          quoted = !quoted;
        } else if (!quoted && ch == ',') {
          c.args.push_back(Trim(arg));
          arg.clear();
        } else if (!quoted && ch == ')') {
          // The last argument is stored even when empty, so `[X()]` has one empty argument while
          // `[X]` has none.
          c.args.push_back(Trim(arg));
          closed = true;
          ++i;
          break;
        } else {
          arg += ch;
        }
      }
      // An unclosed quote ends here too, since it hides the closing parenthesis until the text
      // runs out.
      if (!closed) return false;
    }
    if (i >= text.size() || text[i] != ']' || c.name.empty()) return false;
    ++i;
    out->push_back(std::move(c));
    skip();
  }
  return true;
}

bool ProgmanExecute(Engine& e, const std::string& text) {
  std::vector<ProgmanCommand> cmds;
  if (!ParseProgman(text, &cmds)) {
    LogWrite(e.log, LogLevel::kWarn, "progman: not a command list: %s", Cp932ToUtf8(text).c_str());
    return false;
  }
  std::string& group = e.system.progman_group;
  for (const ProgmanCommand& c : cmds) {
    std::string name = Lower(c.name);
    const std::string arg0 = c.args.empty() ? std::string() : c.args[0];
    if (name == "creategroup" || name == "showgroup") {
      group = arg0;
    } else if (name == "additem") {
      std::string title = c.args.size() > 1 && !c.args[1].empty() ? c.args[1] : arg0;
      // With no title argument the file name serves: `C:\Game\start.exe` becomes `start.exe`.
      if (c.args.size() <= 1) {
        size_t cut = FindLastBackslash(title);
        if (cut != std::string::npos) title = title.substr(cut + 1);
      }
      LaunchPlan plan = PlanLaunch(e, arg0, std::string());
      if (plan.kind == LaunchKind::kRefused) {
        LogWrite(e.log, LogLevel::kWarn, "progman: item %s left out: %s", Cp932ToUtf8(title).c_str(),
                 plan.reason.c_str());
        // A refused item is skipped and the list goes on, so it does not make the whole call fail.
        continue;
      }
      // The key is group, backslash and title; DeleteItem must build the same string to find the
      // entry. A failed write stops the list here, with the earlier commands already done.
      if (!AddDesktopEntry(e, "progman:" + group + "\\" + title, title, EntryExec(e, plan))) return false;
    } else if (name == "deleteitem" || name == "replaceitem") {
      RemoveDesktopEntries(e, "progman:" + group + "\\" + arg0, false);
    } else if (name == "deletegroup") {
      // The backslash closes the group name, so that `progman:Game\` does not match the keys of a
      // group called Game2.
      RemoveDesktopEntries(e, "progman:" + arg0 + "\\", true);
    } else {
      LogWrite(e.log, LogLevel::kInfo, "progman: %s accepted, nothing to do", c.name.c_str());
    }
  }
  return true;
}
