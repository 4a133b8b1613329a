/*
 * Brings up the text font and the glyph bitmap at start-up, registers the message, page-wait and
 * selection modes, and hands the engine reset on to the message state. The font is opened and
 * selected before the bitmap is made. A missing font ends start-up only if the player named a
 * face, while a missing bitmap ends it once the player gives up retrying.
 */
#include "text/text_window.h"

#include <string>

#include "platform/host.h"
#include "platform/logger.h"
#include "runtime/engine.h"
#include "runtime/error_box.h"
#include "text/kanji_window.h"
#include "text/message.h"
#include "text/page_wait.h"
#include "text/select.h"

int InitTextWindow(Engine& e, int32_t width, int32_t height) {
  std::string why;
  if (!OpenTextFont(e, &why)) {
    const FontConfig& c = e.text.font_config;
    // A face the player named must open; without the packaged faces the
    // game still runs, with empty cells.
    if (!c.file[0].empty() || !c.file[1].empty()) {
      LogWrite(e.log, LogLevel::kError, "start-up: text font: %s", why.c_str());
      return 0;
    }
    LogWrite(e.log, LogLevel::kWarn, "start-up: text font: %s; text draws as empty cells", why.c_str());
  } else {
    LogWrite(e.log, LogLevel::kInfo, "start-up: text faces %s and %s", e.text.glyph_cache.renderer->FaceFile(0).c_str(),
             e.text.glyph_cache.renderer->FaceFile(1).c_str());
  }
  SetTextFont(e, 16, 0);
  // Each Retry attempts the creation again; any other answer ends start-up with 0.
  while (!CreateKanjiWindow(e, width, height)) {
    if (ErrorBox(e, "CreateKanjiWindowに失敗しました", kBoxRetryCancel | kBoxIconWarning) != kIdRetry) {
      LogWrite(e.log, LogLevel::kError, "start-up: the glyph bitmap of %dx%d cannot be made", width, height);
      return 0;
    }
  }
  return 1;
}

void RegisterTextModes(Engine& e) {
  RegisterMessageMode(e);
  RegisterPageWait(e);
  RegisterSelectMode(e);
}

void ResetTextState(Engine& e) { ResetMessageState(e); }
