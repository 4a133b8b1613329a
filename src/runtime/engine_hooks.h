// The few calls a lower layer makes up into a higher one, or into a part of
// the engine still to come. Start-up fills them in one step
// (InstallEngineHooks); everything else calls downward directly. A test sets
// one to observe or to stand in, capturing what it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "script/flow.h"

struct Engine;

struct EngineHooks {
  // Storage: the CD-ROM prompt. Edits dir (cap bytes); true for OK. Null:
  // a message box asks.
  std::function<bool(Engine& e, char* dir, size_t cap)> cdrom_prompt;
  // Storage: load_game has applied the saved image; the runtime resets the
  // engine and starts the saved script. False after a fault. Null: the
  // script goes on.
  std::function<bool(Engine& e)> finish_load_game;
  // Graphics, text and media: the tick a waiting run mode runs on each step;
  // anything but kNext ends the engine step. Null: no tick.
  std::function<Flow(Engine& e)> tick_for_wait;
  // Script: a hot area's command, sent to the main window as a menu choice.
  std::function<void(Engine& e, uint16_t command)> send_command;
  // Input: the debug monitors by hotkey letter ('D', 'F', 'P', 'R', 'W').
  std::function<void(Engine& e, int32_t letter)> debug_monitor;
  // Input: the reactions of a selection in kSelection (tests stand in for
  // them). A key going down (up = false) or up; whether the selection
  // takes a key; a button: what = 1 primary down, -1 primary up, -2
  // secondary up, -4 middle up, 0 a move.
  std::function<void(Engine& e, int32_t vk, bool up)> select_key;
  std::function<bool(Engine& e, int32_t vk)> select_has_key;
  std::function<void(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y)> select_mouse;
};
