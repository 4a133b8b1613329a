// Selections: the options drawn in three states, `select` and its run mode
// 7, and the reactions the input handlers call while it lasts.
#pragma once

#include <cstdint>

#include "text/select_state.h"

struct Engine;

enum SelectImage : int32_t { kImageNormal = 0, kImageHighlighted = 1, kImagePressed = 2 };

// Prepares and draws the options (flags bit 0) into `win` at (x, y); false
// when a work surface cannot be made.
bool Select(Engine& e, int32_t result_var, int32_t flags, int32_t win, int32_t x, int32_t y, int32_t w, int32_t h);
// One option with one of its images, to the selection window.
void DrawSelectOption(Engine& e, int32_t i, SelectImage image);
// Whether option i lies under (px, py) of the selection window.
bool SelectHit(Engine& e, int32_t i, int32_t px, int32_t py);
// MarkOption: i becomes the current option, highlighted.
void MarkOption(Engine& e, int32_t i);
// The pointer in the client coordinates of window `win`, divided by the zoom.
void PointerIn(Engine& e, int32_t win, int32_t* x, int32_t* y);
// Appends a text option (false when the table is full).
bool AddSelectText(Engine& e, int32_t value, const char* text);

// What the icon library reads and writes: option i's record (null outside
// the table of 256), its pointer target, its text as the script gave it or
// expanded (into WorkBuffer), and the key table (keys outside 0-255 do
// nothing; a disabled entry holds 0).
const SelectOption* SelectOptionAt(const Engine& e, int32_t i);
bool SetSelectWarpTarget(Engine& e, int32_t i, int32_t x, int32_t y);
const char* SelectOptionText(Engine& e, int32_t i, bool expand);
void SetSelectKeyEntry(Engine& e, int32_t vk, bool enabled, int32_t value);
void ClearSelectKeys(Engine& e);

// The run-mode-7 handler and the input reactions.
void RegisterSelectMode(Engine& e);
void SelectKeyReaction(Engine& e, int32_t vk, int32_t up);
bool SelectHasKey(Engine& e, int32_t vk);
void SelectMouseReaction(Engine& e, int32_t what, int32_t n, int32_t x, int32_t y);
