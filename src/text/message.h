// Messages: `mes` drawn over the ticks at the message speed (run mode 5),
// with its key, page and time waits, and `_put_mes` drawn at once.
#pragma once

#include <cstdint>

#include "script/flow.h"

struct Engine;

enum MessageResult : int32_t {
  kMessageDone = 0,      // the text ended
  kMessageMore = 1,      // more on a later tick
  kMessageKeyWait = 2,   // a key wait or a full page
  kMessageTimeWait = 3,  // a $W time wait
};

// Expands `text` into MessageBuffer as the message of window `win` and
// sets the pacing from the speed.
void StartMessage(Engine& e, int32_t win, const char* text);
MessageResult MessageStep(Engine& e, bool refresh);
// Puts every in-use $C slot back into its variable.
void RestoreTextOverrides(Engine& e);
// `_put_mes`: the whole text (up to a key wait or a full page), no pacing.
void PutMessage(Engine& e, int32_t win, const char* text);

// Run mode 5 and what the message state starts as after an engine reset.
void RegisterMessageMode(Engine& e);
void ResetMessageState(Engine& e);
// How `mes` goes on after its first step: the message's run modes pushed.
Flow FinishMesCommand(Engine& e, MessageResult r);
