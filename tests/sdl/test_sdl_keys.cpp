/*
 * Checks the path from SDL's keyboard and wheel to the engine's input in three stages: one
 * scancode to a virtual key, a whole key-state array queried by virtual key, and SDL events pushed
 * into the queue and taken back as host events. The first two call the keymap functions directly
 * and need no window. The last goes through the fixture's host, so a window must be open before
 * events carrying its id are pushed.
 */
#include <SDL.h>

#include "platform/sdl/sdl_keymap.h"
#include "platform/vk.h"
#include "sdl/sdl_fixture.h"

TEST(SdlKeymap, ScancodesGiveVirtualKeys) {
  struct Case {
    SDL_Scancode sc;
    int vk;
  };
  // Left and right modifiers share one generic code, and both Enter keys give 0x0D. Zero means "no
  // virtual key": function keys stop at F16 (0x7F), so F17 gives 0.
  const Case cases[] = {
      {SDL_SCANCODE_A, 0x41},           {SDL_SCANCODE_Z, 0x5A},         {SDL_SCANCODE_1, 0x31},
      {SDL_SCANCODE_9, 0x39},           {SDL_SCANCODE_0, 0x30},         {SDL_SCANCODE_F1, 0x70},
      {SDL_SCANCODE_F12, 0x7B},         {SDL_SCANCODE_F13, 0x7C},       {SDL_SCANCODE_F16, 0x7F},
      {SDL_SCANCODE_KP_0, 0x60},        {SDL_SCANCODE_KP_1, 0x61},      {SDL_SCANCODE_KP_9, 0x69},
      {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_KP_PLUS, 0x6B},   {SDL_SCANCODE_KP_MINUS, 0x6D},
      {SDL_SCANCODE_KP_PERIOD, 0x6E},   {SDL_SCANCODE_KP_DIVIDE, 0x6F}, {SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDL_SCANCODE_RETURN, 0x0D},      {SDL_SCANCODE_ESCAPE, 0x1B},    {SDL_SCANCODE_SPACE, 0x20},
      {SDL_SCANCODE_TAB, 0x09},         {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_PAGEUP, 0x21},
      {SDL_SCANCODE_PAGEDOWN, 0x22},    {SDL_SCANCODE_END, 0x23},       {SDL_SCANCODE_HOME, 0x24},
      {SDL_SCANCODE_LEFT, 0x25},        {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_RIGHT, 0x27},
      {SDL_SCANCODE_DOWN, 0x28},        {SDL_SCANCODE_INSERT, 0x2D},    {SDL_SCANCODE_DELETE, 0x2E},
      {SDL_SCANCODE_LSHIFT, 0x10},      {SDL_SCANCODE_RSHIFT, 0x10},    {SDL_SCANCODE_LCTRL, 0x11},
      {SDL_SCANCODE_RCTRL, 0x11},       {SDL_SCANCODE_LALT, 0x12},      {SDL_SCANCODE_RALT, 0x12},
      {SDL_SCANCODE_APPLICATION, 0},    {SDL_SCANCODE_F17, 0},          {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScancodeToVk(c.sc), c.vk) << SDL_GetScancodeName(c.sc);
}

TEST(SdlKeymap, GenericModifiersAreDownForEitherKey) {
  Uint8 state[SDL_NUM_SCANCODES] = {};
  EXPECT_FALSE(VkIsDownInState(state, SDL_NUM_SCANCODES, kVkShift));
  state[SDL_SCANCODE_RSHIFT] = 1;
  state[SDL_SCANCODE_KP_4] = 1;
  EXPECT_TRUE(VkIsDownInState(state, SDL_NUM_SCANCODES, kVkShift));
  EXPECT_TRUE(VkIsDownInState(state, SDL_NUM_SCANCODES, kVkNumpad0 + 4));
  EXPECT_FALSE(VkIsDownInState(state, SDL_NUM_SCANCODES, kVkControl));
  EXPECT_FALSE(VkIsDownInState(state, SDL_NUM_SCANCODES, 0));
  // The count equals the right Shift's own index, so its set entry lies one past the end and must
  // not be read. Left Shift is within range but up, hence false.
  EXPECT_FALSE(VkIsDownInState(state, SDL_SCANCODE_RSHIFT, kVkShift)) << "beyond the state SDL gave";
}

TEST_F(SdlHostTest, KeysAndWheelArriveWithRepeatAndNotches) {
  ASSERT_TRUE(OpenWindow());
  PushKey(SDL_SCANCODE_SPACE);
  PushKey(SDL_SCANCODE_SPACE, true, true);
  PushKey(SDL_SCANCODE_SPACE, false);
  PushKey(SDL_SCANCODE_APPLICATION);  // no virtual key: dropped
  PushKey(SDL_SCANCODE_KP_7);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = WindowId();
  wheel.wheel.y = -2;
  SDL_PushEvent(&wheel);
  // SDL_PushEvent copies the event, so the same struct can be changed and pushed again.
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&wheel);

  HostEvent e;
  // The kind range picks out key events in order and leaves the queued wheel events for later.
  // Passing true removes the event, so each call moves on to the next.
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &e));
  EXPECT_EQ(e.kind, HostEventKind::kKeyDown);
  EXPECT_EQ(e.code, kVkSpace);
  EXPECT_FALSE(e.repeat);
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &e));
  EXPECT_EQ(e.kind, HostEventKind::kKeyDown);
  EXPECT_TRUE(e.repeat);
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &e));
  EXPECT_EQ(e.kind, HostEventKind::kKeyUp);
  EXPECT_FALSE(e.repeat);
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, true, &e));
  // The dropped key leaves no gap: keypad 7 comes next, 0x60 + 7 = 0x67.
  EXPECT_EQ(e.code, 0x67);
  EXPECT_FALSE(host->TakeEvent(HostEventKind::kKeyDown, HostEventKind::kKeyUp, false, &e));

  ASSERT_TRUE(host->TakeEvent(HostEventKind::kMouseWheel, HostEventKind::kMouseWheel, true, &e));
  // One notch is 120, so y = -2 gives -240.
  EXPECT_EQ(e.code, -240);
  ASSERT_TRUE(host->TakeEvent(HostEventKind::kMouseWheel, HostEventKind::kMouseWheel, true, &e));
  // Flipped direction reverses the sign: y = 1 becomes -120.
  EXPECT_EQ(e.code, -120) << "natural scrolling reports the direction the wheel turned";
}
