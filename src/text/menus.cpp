/*
 * Keeps the menus in a fixed pool, where scripts reach them through numbered slots and popup
 * entries link to them by pool index. InitMenus has to run first, as it sets up the bar and its
 * slot. Edits change the pool; those to a popup then go to the host at once as a newly built tree,
 * while those to the bar wait until RedrawMenuBar copies them to the shown bar. Refused requests
 * are logged, and failures are left for the caller to retry.
 */
#include "text/menus.h"

#include <vector>

#include "platform/host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"
#include "runtime/engine.h"

namespace {

constexpr uint16_t kAboutCommand = 0xFFFF;

MenuState& Menus(Engine& e) { return e.text.menus; }

bool NumberOk(Engine& e, int32_t n, const char* what) {
  if (n >= 0 && n < kMenuSlotCount) return true;
  LogWrite(e.log, LogLevel::kWarn, "menu: %s: menu %d is outside the table; nothing done", what, n);
  return false;
}

// Pool index of menu n, or -1.
int PoolOf(const MenuState& m, int32_t n) {
  if (n < 0 || n >= kMenuSlotCount) return -1;
  // An empty slot holds 0, so the subtraction itself gives -1.
  return m.slots[n] - 1;
}

int NewMenu(MenuState& m) {
  // Index 0 is the menu bar and is not handed out.
  for (int i = 1; i < kMenuPoolSize; ++i)
    if (!m.pool[i].in_use) {
      m.pool[i] = GameMenu{};
      m.pool[i].in_use = true;
      return i;
    }
  return -1;
}

// Menu n, made when its number is empty (CreatePopupMenu); -1 when the pool
// is full.
int MakeMenu(MenuState& m, int32_t n) {
  // The number must have passed NumberOk: PoolOf also gives -1 for one outside the table, and the
  // slot would then be written.
  int p = PoolOf(m, n);
  if (p >= 0) return p;
  p = NewMenu(m);
  if (p >= 0) m.slots[n] = static_cast<int16_t>(p + 1);
  return p;
}

// Whether menu `target` can be reached from menu `from` through popups.
bool Reaches(const MenuState& m, int from, int target, int depth = 0) {
  // MenuInsertPopup asks this from the new popup towards the menu that receives it; true means the
  // link would close a ring.
  if (from == target) return true;
  if (depth > kMenuPoolSize) return true;  // treat a tangle as a cycle
  for (const MenuEntry& it : m.pool[from].items)
    if (it.sub >= 0 && Reaches(m, it.sub, target, depth + 1)) return true;
  return false;
}

bool PositionOk(Engine& e, const GameMenu& menu, int32_t n, int32_t pos, bool insert, const char* what) {
  int32_t count = static_cast<int32_t>(menu.items.size());
  // An insert may also go just behind the last item: with 3 items it takes 0 to 3, other
  // operations 0 to 2.
  if (pos >= 0 && (insert ? pos <= count : pos < count)) return true;
  LogWrite(e.log, LogLevel::kWarn, "menu: %s: menu %d has %d items, no position %d; nothing done", what, n, count, pos);
  return false;
}

// The tree as the host shows it: the bar as last redrawn, the popups as now.
void AddMenu(const MenuState& m, const std::vector<MenuEntry>& items, HostMenuTree* tree, std::vector<int>* index_of,
             size_t at) {
  for (const MenuEntry& it : items) {
    HostMenuItem h;
    h.flags = it.flags;
    h.id = it.id;
    h.text = it.text;
    if (it.sub >= 0 && m.pool[it.sub].in_use) {
      int& idx = (*index_of)[it.sub];
      if (idx < 0) {
        // The index is recorded before descending, so a popup that several items open is added
        // once and shared.
        idx = static_cast<int>(tree->menus.size());
        tree->menus.emplace_back();
        AddMenu(m, m.pool[it.sub].items, tree, index_of, static_cast<size_t>(idx));
      }
      h.sub = idx;
    } else {
      // An entry whose menu has been destroyed is shown as a plain item.
      h.flags &= ~static_cast<uint32_t>(kMenuPopup);
    }
    // Looked up by index again, because the recursion may have grown the list of menus and moved
    // its elements.
    tree->menus[at].push_back(std::move(h));
  }
}

void ShowMenus(Engine& e) {
  MenuState& m = Menus(e);
  HostMenuTree tree;
  tree.menus.emplace_back();
  std::vector<int> index_of(kMenuPoolSize, -1);
  // The bar's place in the tree is entered by hand, since AddMenu registers only the popups it
  // meets.
  index_of[kBarMenu] = 0;
  AddMenu(m, m.shown_bar, &tree, &index_of, 0);
  e.host.window->SetMenuBar(tree);
}

// A change to a popup shows at once; the bar waits for its redraw.
void Changed(Engine& e, int pool) {
  if (pool != kBarMenu) ShowMenus(e);
}

}  // namespace

void InitMenus(Engine& e) {
  MenuState& m = Menus(e);
  m = MenuState{};
  m.pool[kBarMenu].in_use = true;
  m.slots[0] = kBarMenu + 1;
  // Only the bar is in use after the reset, so an entry is sure to be free and the result needs no
  // check.
  int help = NewMenu(m);
  MenuEntry about;
  about.id = kAboutCommand;
  about.text = Utf8ToCp932("版本信息(&A)     ");
  m.pool[help].items.push_back(about);
  MenuEntry bar;
  bar.flags = kMenuPopup;
  bar.sub = static_cast<int16_t>(help);
  bar.text = Utf8ToCp932("帮助(&H)  ");
  m.pool[kBarMenu].items.push_back(bar);
  RedrawMenuBar(e);
}

bool MenuExists(const Engine& e, int32_t n) { return PoolOf(e.text.menus, n) >= 0; }

int32_t MenuItemCount(const Engine& e, int32_t n) {
  int p = PoolOf(e.text.menus, n);
  return p < 0 ? 0 : static_cast<int32_t>(e.text.menus.pool[p].items.size());
}

MenuResult MenuInsertItem(Engine& e, int32_t n, int32_t pos, uint32_t flags, uint16_t id, const std::string& text) {
  if (!NumberOk(e, n, "insert item")) return MenuResult::kRefused;
  MenuState& m = Menus(e);
  if (flags & kMenuPopup) {
    LogWrite(e.log, LogLevel::kWarn, "menu: insert item: the popup flag needs menu_insert_popup; left out");
    flags &= ~static_cast<uint32_t>(kMenuPopup);
  }
  int p = PoolOf(m, n);
  // A missing menu counts as empty, which leaves -1 and 0 as positions. Testing this before
  // MakeMenu keeps a refused request from leaving an empty menu behind.
  if (p < 0 && pos != -1 && pos != 0) {
    LogWrite(e.log, LogLevel::kWarn, "menu: insert item: menu %d has no items, no position %d; nothing done", n, pos);
    return MenuResult::kRefused;
  }
  if (p < 0) p = MakeMenu(m, n);
  if (p < 0) return MenuResult::kFailed;
  GameMenu& menu = m.pool[p];
  if (pos == -1) pos = static_cast<int32_t>(menu.items.size());
  if (!PositionOk(e, menu, n, pos, true, "insert item")) return MenuResult::kRefused;
  if (menu.items.size() >= kMenuItemMax) return MenuResult::kFailed;
  MenuEntry it;
  it.flags = flags;
  it.id = id;
  it.text = text;
  menu.items.insert(menu.items.begin() + pos, it);
  Changed(e, p);
  return MenuResult::kDone;
}

MenuResult MenuInsertPopup(Engine& e, int32_t n, int32_t pos, uint32_t flags, int32_t sub, const std::string& text) {
  if (!NumberOk(e, n, "insert popup") || !NumberOk(e, sub, "insert popup")) return MenuResult::kRefused;
  MenuState& m = Menus(e);
  if (sub == 0) {
    LogWrite(e.log, LogLevel::kWarn, "menu: insert popup: the menu bar cannot be a popup; nothing done");
    return MenuResult::kRefused;
  }
  int p = PoolOf(m, n), s = PoolOf(m, sub);
  // If menu 3 already holds menu 5, putting 3 into 5 is refused here. A menu that does not exist
  // yet cannot be part of a ring.
  if (p >= 0 && s >= 0 && Reaches(m, s, p)) {
    LogWrite(e.log, LogLevel::kWarn, "menu: insert popup: menu %d would contain itself through menu %d; nothing done",
             n, sub);
    return MenuResult::kRefused;
  }
  int32_t count = p < 0 ? 0 : static_cast<int32_t>(m.pool[p].items.size());
  if (pos == -1) pos = count;
  if (pos < 0 || pos > count) {
    LogWrite(e.log, LogLevel::kWarn, "menu: insert popup: menu %d has %d items, no position %d; nothing done", n, count,
             pos);
    return MenuResult::kRefused;
  }
  // The ring test above needs existing menus, so a missing number given for both sides is caught
  // only here, before MakeMenu could create a menu that holds itself.
  if (n == sub) {
    LogWrite(e.log, LogLevel::kWarn, "menu: insert popup: menu %d would contain itself; nothing done", n);
    return MenuResult::kRefused;
  }
  // All refusals lie above, so menus are made only for an acceptable request. A retry finds those
  // already made, as MakeMenu returns an existing menu.
  if (p < 0) p = MakeMenu(m, n);
  if (p < 0) return MenuResult::kFailed;
  if (s < 0) s = MakeMenu(m, sub);
  if (s < 0) return MenuResult::kFailed;
  GameMenu& menu = m.pool[p];
  if (menu.items.size() >= kMenuItemMax) return MenuResult::kFailed;
  MenuEntry it;
  it.flags = flags | kMenuPopup;
  it.sub = static_cast<int16_t>(s);
  it.text = text;
  menu.items.insert(menu.items.begin() + pos, it);
  Changed(e, p);
  return MenuResult::kDone;
}

MenuResult MenuDeleteItem(Engine& e, int32_t n, int32_t pos) {
  if (!NumberOk(e, n, "delete item")) return MenuResult::kRefused;
  MenuState& m = Menus(e);
  int p = PoolOf(m, n);
  // A valid number without a menu is a failure, for which the script command offers a retry; a bad
  // number or position is only logged.
  if (p < 0) return MenuResult::kFailed;
  if (!PositionOk(e, m.pool[p], n, pos, false, "delete item")) return MenuResult::kRefused;
  // Deleting a popup's item leaves its menu in the pool with its number; MenuRemovePopup is what
  // frees it.
  m.pool[p].items.erase(m.pool[p].items.begin() + pos);
  Changed(e, p);
  return MenuResult::kDone;
}

MenuResult MenuRemovePopup(Engine& e, int32_t n, int32_t sub) {
  if (!NumberOk(e, n, "remove popup") || !NumberOk(e, sub, "remove popup")) return MenuResult::kRefused;
  MenuState& m = Menus(e);
  int p = PoolOf(m, n), s = PoolOf(m, sub);
  if (p < 0 || s < 0 || s == kBarMenu) return MenuResult::kFailed;
  std::vector<MenuEntry>& items = m.pool[p].items;
  size_t before = items.size();
  // Removes every item of this menu that opens the popup. Plain items hold -1 and cannot match, as
  // s is above 0 here.
  std::erase_if(items, [s](const MenuEntry& it) { return it.sub == s; });
  if (items.size() == before) return MenuResult::kFailed;
  // The destroyed menu leaves every other menu and every number too.
  for (GameMenu& g : m.pool)
    for (MenuEntry& it : g.items)
      if (it.sub == s) it.sub = -1, it.flags &= ~static_cast<uint32_t>(kMenuPopup);
  for (MenuEntry& it : m.shown_bar)
    if (it.sub == s) it.sub = -1;
  for (int16_t& slot : m.slots)
    if (slot == s + 1) slot = 0;
  // Released only when no link or slot names it any more; otherwise NewMenu could reuse the entry
  // and an old link would open the wrong menu.
  m.pool[s] = GameMenu{};
  // Shown even when the bar was edited, as its displayed copy may have lost a popup. That item
  // stays visible as a plain one until the redraw.
  ShowMenus(e);
  return MenuResult::kDone;
}

MenuResult MenuSetItemFlags(Engine& e, int32_t n, int32_t pos, uint32_t mask, uint32_t flags) {
  if (!NumberOk(e, n, "item state")) return MenuResult::kRefused;
  MenuState& m = Menus(e);
  int p = PoolOf(m, n);
  if (p < 0) return MenuResult::kFailed;
  if (!PositionOk(e, m.pool[p], n, pos, false, "item state")) return MenuResult::kRefused;
  MenuEntry& it = m.pool[p].items[pos];
  // With the mask kMenuChecked, flags of 0 remove the check mark and leave a grayed item gray.
  it.flags = (it.flags & ~mask) | (flags & mask);
  Changed(e, p);
  return MenuResult::kDone;
}

MenuResult MenuFromBar(Engine& e, int32_t n, int32_t pos) {
  if (!NumberOk(e, n, "menu from bar")) return MenuResult::kRefused;
  MenuState& m = Menus(e);
  if (n == 0) {
    LogWrite(e.log, LogLevel::kWarn, "menu: menu from bar: number 0 stays the menu bar; nothing done");
    return MenuResult::kRefused;
  }
  // Positions count in the bar as edited, including changes not yet redrawn.
  const GameMenu& bar = m.pool[kBarMenu];
  if (!PositionOk(e, bar, 0, pos, false, "menu from bar")) return MenuResult::kRefused;
  if (bar.items[pos].sub < 0) return MenuResult::kFailed;
  // A menu this number named before stays in the pool. Two numbers can now name one menu, which is
  // why MenuRemovePopup clears every matching slot.
  m.slots[n] = static_cast<int16_t>(bar.items[pos].sub + 1);
  return MenuResult::kDone;
}

void RedrawMenuBar(Engine& e) {
  MenuState& m = Menus(e);
  m.shown_bar = m.pool[kBarMenu].items;
  ShowMenus(e);
}
