/*
 * Moves execution between script texts. A call or event entry pushes an offset on the SocStack,
 * and notes the text it belongs to when that is not the text of the current gosub level; PopReturn
 * takes the offset back and works out the text from the note, the level or the current text. Texts
 * are shared references held by gosub levels, libraries, events, notes and the execution state, so
 * one is freed when its last holder lets go.
 */
#include "script/calls.h"

#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "script/fault.h"
#include "storage/load_file.h"

namespace {

// Errors outside a handler (event entry): box, stop.
bool Fail(Engine& e, const char* text) {
  // With a fault already raised, no second box appears.
  if (e.script.exec.fault) return false;
  ErrorBox(e, text, kBoxOk | kBoxIconWarning);
  FatalStop(e);
  return false;
}

const TextRef& LevelText(const Engine& e) { return e.script.calls.gosub[e.script.calls.level].text; }

// Remembers the text of a return position when it is not the text of its
// level, so that the return comes back to it.
void NoteCallerText(Engine& e) {
  CallState& c = e.script.calls;
  const TextRef& cur = e.script.exec.text;
  if (cur == LevelText(e) || c.text_return_count >= kTextReturns) return;
  c.text_return[c.text_return_count++] = TextReturn{c.soc_top - 1, cur};
}

// The text recorded for SocStack entry `index`, or null.
TextRef TakeCallerText(Engine& e, int32_t index) {
  // Notes lie in rising SocStack order. Those above index belong to positions that are gone, and
  // are dropped: with notes for 2, 5 and 7, index 5 drops 7 and returns the text of 5.
  CallState& c = e.script.calls;
  while (c.text_return_count > 0 && c.text_return[c.text_return_count - 1].soc_index > index)
    c.text_return[--c.text_return_count].text.reset();
  if (c.text_return_count == 0 || c.text_return[c.text_return_count - 1].soc_index != index) return nullptr;
  TextRef t = std::move(c.text_return[--c.text_return_count].text);
  return t;
}

}  // namespace

bool SocPush(Engine& e, int32_t value) {
  CallState& c = e.script.calls;
  if (c.soc_top >= kSocStackSize) return Fail(e, "SocStack が overflow しました");
  c.soc[c.soc_top++] = value;
  return true;
}

bool SocPop(Engine& e, int32_t* value) {
  CallState& c = e.script.calls;
  if (c.soc_top <= 0) return Fail(e, "SocStack が overflow しました");
  *value = c.soc[--c.soc_top];
  return true;
}

TextRef LoadScriptText(Engine& e, const char* name) {
  auto t = std::make_shared<ScriptText>();
  if (!LoadFile(e, name, t->bytes, 0)) return nullptr;
  t->name = name;
  return t;
}

void SetCurrentScriptName(Engine& e, const char* name) {
  std::snprintf(e.script.calls.current_script_name, kNameBuffer, "%s", name);
}

void ClearScriptNames(Engine& e) {
  CallState& c = e.script.calls;
  c.gosub_name[0] = c.lib_name[0] = 0;
  for (EventRequest& r : e.script.events.request) r.name[0] = 0;
  for (GosubEntry& g : c.gosub) g = GosubEntry{};
}

bool LoadFirstScript(Engine& e) {
  CallState& c = e.script.calls;
  c.level = 0;
  TextRef t = LoadScriptText(e, c.current_script_name);
  if (!t) return false;
  c.gosub[0] = GosubEntry{t, 0};
  SetCurrentText(e.script.exec, std::move(t), 0);
  ScriptReset(e);
  return true;
}

void ClearLibraries(Engine& e) {
  for (TextRef& t : e.script.calls.lib) t.reset();
}

bool LoadMainScript(Engine& e) {
  CallState& c = e.script.calls;
  for (GosubEntry& g : c.gosub) g = GosubEntry{};
  c.level = 0;
  for (TextReturn& r : c.text_return) r.text.reset();
  c.text_return_count = 0;
  TextRef t = LoadScriptText(e, c.current_script_name);
  if (!t) {
    // The old nested texts are released by now, so execution is left with no text before the fault
    // is reported.
    SetCurrentText(e.script.exec, nullptr, 0);
    ScriptFault2(e, c.current_script_name, "(so4 file) が読み込めません");
    return false;
  }
  c.gosub[0].text = t;
  SetCurrentText(e.script.exec, std::move(t), 0);
  return true;
}

void ScriptReset(Engine& e) {
  e.script.calls.soc_top = 0;
  for (TextReturn& r : e.script.calls.text_return) r.text.reset();
  e.script.calls.text_return_count = 0;
  // An address event points into a text by offset, which means nothing in another script; requests
  // of other kinds stay as set.
  for (int id : {kMenuEvent, kTimerEvent, kKeyEvent}) {
    EventRequest& r = e.script.events.request[id];
    if (r.kind == kEventAddress) {
      r.kind = kEventOff;
      r.text.reset();
    }
  }
  ResetModes(e);
}

bool EnterEventAt(Engine& e, const TextRef& text, uint32_t offset) {
  ExecState& x = e.script.exec;
  // Tested before the push, so a bad target leaves the SocStack as it was.
  if (!text || offset >= text->bytes.size()) return Fail(e, "event の飛び先がありません");
  // Entry falls between two commands, so pc is already the next instruction. The gosub level
  // stays, and return_event goes back through the note or the level's text.
  if (!SocPush(e, static_cast<int32_t>(x.pc))) return false;
  NoteCallerText(e);
  ++x.pending_entries;
  SetCurrentText(x, text, offset);
  return PushMode(e, RunModeId::kExecute);
}

bool EnterEventFile(Engine& e, const char* name) {
  ExecState& x = e.script.exec;
  CallState& c = e.script.calls;
  if (!SocPush(e, static_cast<int32_t>(x.pc))) return false;
  NoteCallerText(e);
  ++x.pending_entries;
  if (c.level + 1 >= kGosubLevels) return Fail(e, "gosub text の stack が足りません");
  TextRef t = LoadScriptText(e, name);
  if (!t) return Fail(e, "so4 file が読み込めません");
  // The file gets a level of its own, so it is left with return_event_text, which lowers the level
  // and pops the mode.
  ++c.level;
  c.gosub[c.level] = GosubEntry{t, 0};
  SetCurrentText(x, std::move(t), 0);
  return PushMode(e, RunModeId::kExecute);
}

bool PopReturn(Engine& e, ReturnKind kind) {
  bool leave_text = kind == ReturnKind::kLeaveText;
  CallState& c = e.script.calls;
  const char* fault = nullptr;
  if (leave_text && c.level <= 0)
    fault = "gosub text の stack が足りません";
  else if (c.soc_top <= 0)
    fault = "SocStack が overflow しました";
  if (fault) {
    ScriptFault(e, fault);
    return false;
  }
  // The slot number matches the one noted at the push: a push at soc_top 3 fills slot 3 and notes
  // 4 - 1 = 3, and here soc_top 4 gives 3 again.
  int32_t index = c.soc_top - 1;
  int32_t offset = c.soc[--c.soc_top];
  if (leave_text) {
    c.gosub[c.level] = GosubEntry{};  // frees the text unless a library or an event holds it
    --c.level;
  }
  TextRef text = TakeCallerText(e, index);
  // For a text return the level has been lowered by now, so LevelText gives the text below the one
  // just left.
  if (!text) text = kind == ReturnKind::kInText ? e.script.exec.text : LevelText(e);
  if (!text || offset < 0 || static_cast<size_t>(offset) >= text->bytes.size()) {
    ScriptFault(e, "SocStack の戻り先がテキストの外です");
    return false;
  }
  SetCurrentText(e.script.exec, std::move(text), static_cast<uint32_t>(offset));
  return true;
}

void FreeTexts(Engine& e) {
  CallState& c = e.script.calls;
  for (GosubEntry& g : c.gosub) g = GosubEntry{};
  for (TextRef& t : c.lib) t.reset();
  for (TextReturn& r : c.text_return) r.text.reset();
  c.text_return_count = 0;
  for (EventRequest& r : e.script.events.request) r.text.reset();
  SetCurrentText(e.script.exec, nullptr, 0);
}
