// Scripted answers of the headless host: for each box or dialog, in the
// order they open, a button and, for a dialog, the values of its controls
// (`--answer`, docs/headless.md).
#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

struct AnswerField {
  DialogControlKind kind = DialogControlKind::kEdit;  // kEdit, kCombo, kSlider or kCheck
  int nth = 1;                                        // the nth control of that kind, from 1
  std::string value;                                  // kEdit: UTF-8 text; others: a number
};

struct HeadlessAnswer {
  int button = 0;  // a BoxResult
  std::vector<AnswerField> fields;
};

// "ok+text=C:\GAME,cancel,ok+item=2+slider3=500" to answers; values take
// %XX escapes (a comma is %2C, a plus %2B, a percent %25). False with
// `error` for a bad item.
bool ParseAnswerList(const std::string& list, std::vector<HeadlessAnswer>* out, std::string* error);
