#pragma once

struct Engine;

// Releases everything in a fixed order; runs once, from the main window's
// destruction (or without a window when start-up failed).
void Shutdown(Engine& e);
