// The few calls a lower layer makes up into a higher one, or into a part of
// the engine still to come. Start-up fills them in one step
// (InstallEngineHooks); everything else calls downward directly. A test sets
// one to observe or to stand in, capturing what it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  // Media: the volume dialog (148, kVolumeDialogCaption). One row per
  // channel (main, CDDA, MIDI, wave) as VolumeDialogRowOf gives it
  // (media/volume_dialog.h): a slider 0..1000, a combo box of the channel's
  // methods, a check box (kVolumeRestoreText). The dialog reports each change
  // as the player makes it (VolumeDialogSlide, VolumeDialogChooseMethod,
  // VolumeDialogCheckRestore), which takes effect at once, and returns when
  // OK or Cancel closes it; both keep the changes. Null: the headless
  // answer, closed at once with nothing changed.
  std::function<void(Engine& e)> volume_dialog;
  // Media: the CD drive dialog (144, kCdDriveDialogCaption): a combo box of
  // items (UTF-8; item 0 the automatic choice, item n + 1 drive n) with item
  // current + 1 selected. True for OK with *chosen = the selected item - 1;
  // false for Cancel, *chosen untouched. Null: Cancel.
  std::function<bool(Engine& e, const std::vector<std::string>& items, int32_t current, int32_t* chosen)> drive_dialog;
  // Media: the drive count dialog (150, kDriveCountDialogCaption): a combo
  // box of items ("无", "1台" .. "7台") with item 0 selected. True for OK
  // with *count = the selected item; false for Cancel, *count untouched.
  // Null: Cancel.
  std::function<bool(Engine& e, const std::vector<std::string>& items, int32_t* count)> drive_count_dialog;
  // Graphics: display window n is about to be destroyed (a video shown in
  // it stops first). Null: nothing reacts.
  std::function<void(Engine& e, int n)> window_closing;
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
