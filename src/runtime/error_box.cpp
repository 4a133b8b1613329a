#include "runtime/error_box.h"

#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "script/instruction_where.h"

namespace {

// Appends src to dst (holding len bytes) within the 32768-byte buffer.
void Append(char* dst, size_t& len, const char* src) {
  size_t n = std::strlen(src);
  size_t room = kErrorTextBuffer - 1 - len;
  if (n > room) n = room;
  std::memcpy(dst + len, src, n);
  len += n;
  dst[len] = 0;
}

// name is code page 932 already, message UTF-8.
int ShowBox(Engine& e, const char* name, const char* message, int type) {
  std::string buffer(kErrorTextBuffer, '\0');
  char* text = buffer.data();
  size_t len = 0;
  Append(text, len, name);
  Append(text, len, Utf8ToCp932(message).c_str());
  Append(text, len, " (");
  Append(text, len, e.script.calls.current_script_name);
  Append(text, len, ")");
  // kHalt keeps the ticks that arrive during the box from running
  // script code. When the stack is already full (the box reports exactly
  // that), the box is shown without the halt entry.
  ModeStack& s = e.runtime.modes;
  bool halted = s.top + 1 < kModeStackSize;
  // Neither can fail: there is room, and the pop takes the entry just pushed.
  if (halted) static_cast<void>(PushMode(e, RunModeId::kHalt));
  // What the player's exit status and log say about the run's end.
  e.runtime.error_box_shown = 1;
  e.runtime.error_box_at = e.script.exec.executed;
  e.runtime.last_error = Cp932ToUtf8(std::string(text, len));
  e.runtime.error_where = CurrentInstructionWhere(e);
  int result = e.host.boxes->MessageBox(std::string(text, len), e.runtime.settings.caption, type);
  if (halted) static_cast<void>(PopMode(e));
  return result;
}

}  // namespace

const char* GameCaption(const Engine& e) { return e.runtime.settings.caption.c_str(); }

int ErrorBox(Engine& e, const char* text, int type) { return ShowBox(e, "", text, type); }

int ErrorBox2(Engine& e, const char* name, const char* text, int type) { return ShowBox(e, name, text, type); }

int SystemBox(Engine& e, const char* text, const char* caption, int type) {
  return e.host.boxes->MessageBox(Utf8ToCp932(text), caption, type);
}

void FatalStop(Engine& e) {
  // A stop in the same instruction as an error box is the error's stop; the
  // end commands stop without one.
  RuntimeState& r = e.runtime;
  if (!r.stopping && r.error_box_shown && r.error_box_at == e.script.exec.executed) {
    r.fatal_error = 1;
    // The box keeps the system's text; the log says where it came from.
    if (r.error_where.empty())
      LogWrite(e.log, LogLevel::kError, "stop: fatal stop after the box \"%s\"", r.last_error.c_str());
    else
      LogWrite(e.log, LogLevel::kError, "stop: fatal stop after the box \"%s\" at %s", r.last_error.c_str(),
               r.error_where.c_str());
  } else if (!r.stopping) {
    LogWrite(e.log, LogLevel::kInfo, "stop: the program ends");
  }
  e.runtime.stopping = 1;
  e.host.window->RequestDestroyMainWindow();
}
