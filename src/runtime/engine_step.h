// One engine step per timer tick: the run mode decides what happens.
#pragma once

struct Engine;

// The WM_TIMER processing of the main window.
void EngineStep(Engine& e);
