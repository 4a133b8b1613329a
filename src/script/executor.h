// The executor: runs instructions of the current text in 8 ms slices.
#pragma once

struct Engine;

// Runs one slice. Returns 1 when a handler stopped the engine (result -1 or a
// fault): the engine step must return at once; 0 otherwise.
int RunSlice(Engine& e);
