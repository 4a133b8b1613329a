// The general commands' part of the engine reset.
#pragma once

struct Engine;

// The general state a script run starts from: animation off.
void ResetGeneral(Engine& e);
