/*
 * Turns SDL scancodes into virtual-key codes, first by arithmetic on runs of consecutive
 * scancodes, then by a linear search of a table, with 0 for a key found in neither. The reverse
 * question, whether a virtual key is down, has no table of its own: it runs the forward mapping
 * over the pressed scancodes, so the two directions cannot disagree. That also lets several
 * physical keys share one code, as both Shift keys do.
 */
#include "platform/sdl/sdl_keymap.h"

#include "platform/vk.h"

namespace {

// Several rows may share a vk, but a scancode needs a single row: the search stops at the first
// match.
struct KeyPair {
  SDL_Scancode scancode;
  int vk;
};

// Letters and digits follow their own runs and are handled in code.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_RETURN, kVkReturn},
    {SDL_SCANCODE_KP_ENTER, kVkReturn},
    {SDL_SCANCODE_ESCAPE, kVkEscape},
    {SDL_SCANCODE_BACKSPACE, kVkBack},
    {SDL_SCANCODE_TAB, kVkTab},
    {SDL_SCANCODE_SPACE, kVkSpace},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll},
    {SDL_SCANCODE_PAUSE, kVkPause},
    {SDL_SCANCODE_INSERT, kVkInsert},
    {SDL_SCANCODE_HOME, kVkHome},
    {SDL_SCANCODE_PAGEUP, kVkPrior},
    {SDL_SCANCODE_DELETE, kVkDelete},
    {SDL_SCANCODE_END, kVkEnd},
    {SDL_SCANCODE_PAGEDOWN, kVkNext},
    {SDL_SCANCODE_RIGHT, kVkRight},
    {SDL_SCANCODE_LEFT, kVkLeft},
    {SDL_SCANCODE_DOWN, kVkDown},
    {SDL_SCANCODE_UP, kVkUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract},
    {SDL_SCANCODE_KP_PLUS, kVkAdd},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal},
    {SDL_SCANCODE_KP_COMMA, kVkSeparator},
    {SDL_SCANCODE_KP_0, kVkNumpad0},
    {SDL_SCANCODE_CLEAR, kVkClear},
    {SDL_SCANCODE_LSHIFT, kVkShift},
    {SDL_SCANCODE_RSHIFT, kVkShift},
    {SDL_SCANCODE_LCTRL, kVkControl},
    {SDL_SCANCODE_RCTRL, kVkControl},
    {SDL_SCANCODE_LALT, kVkMenu},
    {SDL_SCANCODE_RALT, kVkMenu},
};

}  // namespace

int ScancodeToVk(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kVkA + (sc - SDL_SCANCODE_A);
  // SDL runs 1..9 then 0, as on the keyboard.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return kVk0 + 1 + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return kVk0;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return kVkF1 + (sc - SDL_SCANCODE_F1);
  // SDL does not number F13 right after F12, so a second run continues the count: F14 gives kVkF1
  // + 13.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F16) return kVkF1 + 12 + (sc - SDL_SCANCODE_F13);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return kVkNumpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  for (const KeyPair& k : kKeys)
    if (k.scancode == sc) return k.vk;
  return 0;
}

bool VkIsDownInState(const Uint8* state, int num_keys, int vk) {
  // ScancodeToVk gives 0 for unmapped keys, so a vk of 0 would match any of those held down.
  if (!state || vk <= 0) return false;
  for (int sc = 0; sc < num_keys && sc < SDL_NUM_SCANCODES; ++sc)
    if (state[sc] && ScancodeToVk(static_cast<SDL_Scancode>(sc)) == vk) return true;
  return false;
}
