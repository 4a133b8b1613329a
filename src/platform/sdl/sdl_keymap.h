// SDL scancodes (physical keys) to the virtual-key codes scripts compare
// against, and back for the async key state.
#pragma once

#include <SDL.h>

// 0 for keys the game never sees.
int ScancodeToVk(SDL_Scancode scancode);
// Whether any key that reports `vk` is down in SDL's keyboard state.
bool VkIsDownInState(const Uint8* state, int num_keys, int vk);
