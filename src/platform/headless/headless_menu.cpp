#include "platform/headless/headless_host.h"
#include "platform/logger.h"
#include "platform/text_codec.h"

namespace {

// The item with this command in menu m or below it; null when there is none.
const HostMenuItem* FindItem(const HostMenuTree& tree, size_t m, int id, std::vector<bool>& seen) {
  if (m >= tree.menus.size() || seen[m]) return nullptr;
  seen[m] = true;
  for (const HostMenuItem& it : tree.menus[m]) {
    if (it.sub >= 0) {
      // A popup that cannot be opened hides what is in it.
      if (it.flags & (kMenuGrayed | kMenuDisabled)) continue;
      if (const HostMenuItem* found = FindItem(tree, static_cast<size_t>(it.sub), id, seen)) return found;
      continue;
    }
    if (!(it.flags & kMenuSeparator) && it.id == id) return &it;
  }
  return nullptr;
}

}  // namespace

void HeadlessHost::SetMenuBar(const HostMenuTree& tree) { menu = tree; }

bool HeadlessHost::ChooseMenuItem(int id) {
  std::vector<bool> seen(menu.menus.size(), false);
  const HostMenuItem* it = FindItem(menu, 0, id, seen);
  if (!it || !MenuItemChoosable(*it)) {
    if (log)
      LogWrite(*log, LogLevel::kWarn, "menu: no item %d that can be chosen%s", id, it ? " (greyed or disabled)" : "");
    return false;
  }
  if (log) LogWrite(*log, LogLevel::kInfo, "menu: chose \"%s\" (%d)", Cp932ToUtf8(it->text).c_str(), id);
  HostEvent ev;
  ev.kind = HostEventKind::kCommand;
  ev.code = id;
  InjectEvent(ev);
  return true;
}
