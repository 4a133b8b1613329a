// The main window's menus as the host shows them: the menu bar and the
// popups below it, each a list of items with the numeric flags scripts pass.
// Texts are code page 932 with "&" before a mnemonic and a tab before the
// accelerator text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum MenuFlag : uint32_t {
  kMenuGrayed = 0x0001,
  kMenuDisabled = 0x0002,
  kMenuBitmap = 0x0004,
  kMenuChecked = 0x0008,
  kMenuPopup = 0x0010,
  kMenuBarBreak = 0x0020,
  kMenuBreak = 0x0040,
  kMenuHilite = 0x0080,
  kMenuOwnerDraw = 0x0100,
  kMenuByPosition = 0x0400,
  kMenuSeparator = 0x0800,
  kMenuRightJustify = 0x4000,
};

struct HostMenuItem {
  uint32_t flags = 0;
  uint16_t id = 0;   // the command a choice sends
  int32_t sub = -1;  // a popup item: the index of its menu in HostMenuTree::menus
  std::string text;
};

// menus[0] is the menu bar; an empty bar shows no bar at all.
struct HostMenuTree {
  std::vector<std::vector<HostMenuItem>> menus;
};

// Whether a choice of the item sends its command.
inline bool MenuItemChoosable(const HostMenuItem& item) {
  return !(item.flags & (kMenuGrayed | kMenuDisabled | kMenuPopup | kMenuSeparator));
}
