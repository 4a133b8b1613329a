// Boxes and dialogs: modal message boxes and the game's dialogs.
#pragma once

#include <string>

#include "platform/dialog.h"

// Box types and results keep the documented numeric values that scripts pass.
enum BoxType : int {
  kBoxOk = 0x00,
  kBoxOkCancel = 0x01,
  kBoxAbortRetryIgnore = 0x02,
  kBoxYesNoCancel = 0x03,
  kBoxYesNo = 0x04,
  kBoxRetryCancel = 0x05,
  kBoxButtonMask = 0x0f,
  kBoxIconError = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconWarning = 0x30,
  kBoxIconInfo = 0x40,
  kBoxIconMask = 0xf0,
};

enum BoxResult : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

class BoxService {
 public:
  virtual ~BoxService() = default;

  // A modal message box: text and caption in code page 932; type is a
  // BoxType button set with an icon. Returns a BoxResult. Events that arrive
  // meanwhile (timer ticks) are dispatched to the client of the running loop.
  virtual int MessageBox(const std::string& text, const std::string& caption, int type) = 0;
  // A modal dialog, drawn like the boxes and run the same way; its controls
  // hold the final values when it returns kIdOk or kIdCancel (closing it any
  // other way is Cancel).
  virtual int Dialog(DialogSpec& spec) = 0;
};
