// The menu bar and the popup menus of the main window: MenuSlots and the
// operations the menu commands perform on them. A menu number outside the
// table, an item position past the end and a popup that would contain
// itself are refused without effect and logged; what the system's menus
// could fail at (no room for a menu or an item, a menu that does not exist)
// is reported to the caller, which offers Retry.
#pragma once

#include <cstdint>
#include <string>

struct Engine;

enum class MenuResult { kDone, kRefused, kFailed };

// The menu bar with its help menu, at start-up: number 0 is the bar.
void InitMenus(Engine& e);
// Whether menu number n names a menu now.
bool MenuExists(const Engine& e, int32_t n);
// Items of menu n (0 when it does not exist).
int32_t MenuItemCount(const Engine& e, int32_t n);

// Inserts an item before position pos (-1 or the item count: at the end),
// creating menu n when its number is still empty. text is CP932.
MenuResult MenuInsertItem(Engine& e, int32_t n, int32_t pos, uint32_t flags, uint16_t id, const std::string& text);
// The same for an item that opens menu sub, created when empty.
MenuResult MenuInsertPopup(Engine& e, int32_t n, int32_t pos, uint32_t flags, int32_t sub, const std::string& text);
// Removes the item at pos; a popup it opened stays.
MenuResult MenuDeleteItem(Engine& e, int32_t n, int32_t pos);
// Removes the items of n that open sub, and destroys sub: its number is
// empty again and a later use makes a new menu.
MenuResult MenuRemovePopup(Engine& e, int32_t n, int32_t sub);
// Sets the bits of `mask` of the item at pos to those of flags (checked, or
// greyed and disabled).
MenuResult MenuSetItemFlags(Engine& e, int32_t n, int32_t pos, uint32_t mask, uint32_t flags);
// Menu number n names the popup of the menu bar at position pos.
MenuResult MenuFromBar(Engine& e, int32_t n, int32_t pos);

// The menu bar changes on screen only when redrawn; popups at once.
void RedrawMenuBar(Engine& e);
