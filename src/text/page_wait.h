// The page wait: wait_page and kPageWait, which the player's key or click
// (or auto-advance) ends.
#pragma once

#include "script/flow.h"

struct Engine;

// Installs kPageWait and the page-advance reaction.
void RegisterPageWait(Engine& e);
// The end of a page wait: a full page is cleared and the cursor goes to the
// top of the page at the line start.
void EndPageWait(Engine& e);
Flow CmdWaitPage(Engine& e);  // wait_page
