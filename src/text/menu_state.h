// The menus of the game: MenuSlots, the 256 menu numbers scripts use, each
// naming one menu of a fixed pool. Number 0 is the main window's menu bar;
// the bar's own popups (the help menu) have no number until a script gives
// them one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/menu.h"

constexpr int kMenuSlotCount = 256;
constexpr int kMenuPoolSize = kMenuSlotCount + 32;
constexpr int kMenuItemMax = 128;  // items of one menu
constexpr int kBarMenu = 0;        // pool index of the menu bar

struct MenuEntry {
  uint32_t flags = 0;
  uint16_t id = 0;
  int16_t sub = -1;  // pool index of a popup item's menu
  std::string text;  // CP932, as the script gave it
};

struct GameMenu {
  bool in_use = false;
  std::vector<MenuEntry> items;  // at most kMenuItemMax
};

struct MenuState {
  int16_t slots[kMenuSlotCount] = {};  // pool index + 1; 0 empty
  GameMenu pool[kMenuPoolSize];
  std::vector<MenuEntry> shown_bar;  // the bar as last redrawn
};
