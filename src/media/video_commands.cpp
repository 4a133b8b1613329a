// The video sub-commands of the cdda/avi library (the header and the
// sub-command byte already read): _play_video, _check_video, _stop_video,
// _wait_video, _get_video_playing, _get_mci_error_text.
#include <cstring>

#include "media/mci_errors.h"
#include "media/video_playback.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"
#include "runtime/mode_stack.h"
#include "script/expand.h"
#include "script/fault.h"
#include "script/operands.h"
#include "script/var_access.h"
#include "script/variables.h"

Flow CmdPlayVideo(Engine& e) {
  int32_t r = EvalVarRef(e);
  const char* name = ReadStrOperand(e);
  VideoPlace place;
  place.window = EvalExpr(e);
  place.x = EvalExpr(e);
  place.y = EvalExpr(e);
  place.width = EvalExpr(e);
  place.height = EvalExpr(e);
  int32_t mpeg = EvalExpr(e);
  place.mode = EvalExpr(e);
  int32_t repeat = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  char buf[kNameBuffer];
  ExpandString(e, buf, sizeof(buf), name, kExpandFileName);
  std::string path;
  // A file that is not there changes nothing, not even the running video.
  int32_t result = FindVideoFile(e, buf, &path) ? PlayVideo(e, path, place, mpeg, repeat) : -1;
  SetVar(e, r, result);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdCheckVideo(Engine& e) {
  int32_t r = EvalVarRef(e);
  const char* name = ReadStrOperand(e);
  int32_t window = EvalExpr(e);
  EvalExpr(e);  // mpeg: every kind opens through the same decoder
  if (Faulted(e)) return Flow::kStop;
  char buf[kNameBuffer];
  ExpandString(e, buf, sizeof(buf), name, kExpandFileName);
  std::string path;
  SetVar(e, r, FindVideoFile(e, buf, &path) ? CheckVideo(e, path, window) : -1);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

Flow CmdStopVideo(Engine& e) {
  StopVideo(e);
  return Flow::kNext;
}

Flow CmdWaitVideo(Engine& e) { return PushMode(e, RunModeId::kVideo) ? Flow::kYield : Flow::kStop; }

Flow CmdGetVideoPlaying(Engine& e) {
  int32_t r = EvalVarRef(e);
  if (Faulted(e)) return Flow::kStop;
  SetVar(e, r, e.media.video.playing);
  return Faulted(e) ? Flow::kStop : Flow::kNext;
}

// The text goes into string variable n at offset, cut to size - 1 bytes
// (never inside a double-byte character) and terminated; a size below 1
// writes nothing.
Flow CmdGetMciErrorText(Engine& e) {
  int32_t n = EvalExpr(e);
  int32_t offset = EvalExpr(e);
  int32_t size = EvalExpr(e);
  int32_t code = EvalExpr(e);
  if (Faulted(e)) return Flow::kStop;
  if (size < 1) return Flow::kNext;
  std::string text = Utf8ToCp932(MciErrorText(code));
  size_t len = 0;
  while (len < text.size()) {
    size_t step = IsCp932Lead(text[len]) && len + 1 < text.size() ? 2 : 1;
    if (len + step > static_cast<size_t>(size) - 1) break;
    len += step;
  }
  int64_t at = 0;
  if (!StrVarBytes(e, n, offset, static_cast<int64_t>(len) + 1, &at)) return Flow::kStop;
  std::memcpy(TableBytes(e) + at, text.data(), len);
  TableBytes(e)[at + static_cast<int64_t>(len)] = 0;
  return Flow::kNext;
}
