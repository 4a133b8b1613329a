// The main window's menu bar: drawn with ImGui in a band above the game's
// picture (the client size the engine sees leaves it out). A click on the
// bar, or Alt with a menu's mnemonic, runs the menus in a nested loop that
// keeps the engine's ticks flowing; a choice is queued as a kCommand event.
#include <imgui_internal.h>

#include <algorithm>

#include "platform/logger.h"
#include "platform/sdl/sdl_host_impl.h"
#include "platform/text_codec.h"

namespace {

// In window points. SetMenuBar adds it to the window's height, and MenuBarWidgets asks ImGui for a
// bar as tall.
constexpr int kMenuBarPoints = 24;

// A menu text split for showing: the label without its "&" marks, the
// position of the mnemonic in it (or npos), and the accelerator text.
struct MenuLabel {
  // Both are UTF-8; accel is what follows the first tab, or empty without one.
  std::string label, accel;
  // A byte offset into label, counted with the marks already removed.
  size_t mnemonic = std::string::npos;
  char key = 0;  // the mnemonic, upper case ASCII; 0 for none
};

// "Save && E&xit" with a tab and "Alt+F4" gives the label "Save & Exit", mnemonic 8, key 'X' and
// accel "Alt+F4".
MenuLabel SplitLabel(const std::string& cp932) {
  std::string utf8 = Cp932ToUtf8(cp932);
  MenuLabel m;
  size_t tab = utf8.find('\t');
  std::string text = utf8.substr(0, tab);
  if (tab != std::string::npos) m.accel = utf8.substr(tab + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      m.label += text[i];
      continue;
    }
    // A doubled mark stands for a real "&"; the second is skipped so that it does not count as a
    // mark itself.
    if (i + 1 < text.size() && text[i + 1] == '&') {
      m.label += '&';
      ++i;
      continue;
    }
    // Only the first single mark names the mnemonic. Later ones, and one with nothing after it,
    // are just dropped from the label.
    if (i + 1 < text.size() && m.mnemonic == std::string::npos) {
      // The marked character is appended on the next round, so the label's present size is where
      // it will stand.
      m.mnemonic = m.label.size();
      char c = text[i + 1];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      // Other characters keep their underline but leave key at 0, so no Alt key opens the menu.
      if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) m.key = c;
    }
  }
  // Trailing blanks pad the classic menus; ImGui spaces its own.
  while (!m.label.empty() && m.label.back() == ' ') m.label.pop_back();
  return m;
}

// The underline below the mnemonic of the item just drawn, whose text starts
// `lead` points right of the item's left edge.
void Underline(const MenuLabel& m, float lead) {
  // Trimming the trailing blanks can leave the mnemonic beyond the end: "Go & " gives mnemonic 3
  // in a label of 2 bytes.
  if (m.mnemonic == std::string::npos || m.mnemonic >= m.label.size()) return;
  ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  const char* s = m.label.c_str();
  // Both ends of the line come from measured text widths, so it fits glyphs of any width.
  float x0 = lo.x + lead + ImGui::CalcTextSize(s, s + m.mnemonic).x;
  // One character of UTF-8 from there.
  size_t end = m.mnemonic + 1;
  while (end < m.label.size() && (static_cast<unsigned char>(m.label[end]) & 0xC0) == 0x80) ++end;
  float x1 = lo.x + lead + ImGui::CalcTextSize(s, s + end).x;
  // The lower edge of text centred in the item: 24 points high with a font size of 16 puts the
  // line at 20.
  float y = lo.y + (hi.y - lo.y) / 2 + ImGui::GetFontSize() / 2;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x0, y), ImVec2(x1, y), ImGui::GetColorU32(ImGuiCol_Text), 1.0f);
}

}  // namespace

// Full screen hides the bar but leaves menu_bar_h_ alone, so the bar is back when full screen
// ends.
int SdlHost::BarHeight() const { return menu_bar_h_ > 0 && !fullscreen_ ? menu_bar_h_ : 0; }

void SdlHost::SetMenuBar(const HostMenuTree& tree) {
  menu_ = tree;
  // Collects the texts of all menus, closed ones too, for the Prepare calls made before a menu
  // frame.
  std::string glyphs;
  for (const auto& m : menu_.menus)
    for (const HostMenuItem& it : m) glyphs += Cp932ToUtf8(it.text);
  menu_glyphs_ = glyphs;
  // Menu 0 is the bar itself; the others are reached through an item's sub index.
  int bar = !menu_.menus.empty() && !menu_.menus[0].empty() ? kMenuBarPoints : 0;
  // With the height unchanged a repaint is enough. Resizing here would undo a size the player gave
  // the window.
  if (bar == menu_bar_h_) {
    frame_dirty_ = true;
    return;
  }
  // Set before the resize, because BarHeight reads it.
  menu_bar_h_ = bar;
  // The band is added to the window: the game's client area keeps its size.
  if (window_ && !fullscreen_) SDL_SetWindowSize(window_, logical_w_, logical_h_ + BarHeight());
  frame_dirty_ = true;
}

// One menu's items; true once an item was chosen (its id in `chosen`).
bool SdlHost::MenuItems(size_t m, int depth, int* chosen) {
  // An index past the table draws nothing, and the depth limit ends a tree whose menus lead back
  // to themselves.
  if (m >= menu_.menus.size() || depth > 16) return false;
  bool done = false;
  for (size_t i = 0; i < menu_.menus[m].size(); ++i) {
    const HostMenuItem& it = menu_.menus[m][i];
    // Leaves before PushID, so the ID stack stays balanced.
    if (it.flags & kMenuSeparator) {
      ImGui::Separator();
      continue;
    }
    MenuLabel l = SplitLabel(it.text);
    bool enabled = !(it.flags & (kMenuGrayed | kMenuDisabled));
    ImGui::PushID(static_cast<int>(i));
    // ImGui does not show what follows "##", yet it counts for the id: with PushID above, items
    // with equal or empty labels stay distinct.
    std::string label = l.label + "##item";
    if (it.sub >= 0) {
      bool open = ImGui::BeginMenu(label.c_str(), enabled);
      Underline(l, 0.0f);
      if (open) {
        // The call stands left of the ||, or a choice already made would keep the submenu from
        // being drawn.
        done = MenuItems(static_cast<size_t>(it.sub), depth + 1, chosen) || done;
        ImGui::EndMenu();
      }
    } else {
      bool picked = ImGui::MenuItem(label.c_str(), l.accel.empty() ? nullptr : l.accel.c_str(),
                                    (it.flags & kMenuChecked) != 0, enabled);
      Underline(l, 0.0f);
      ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      menu_items_.push_back({it.id, SDL_Rect{static_cast<int>(lo.x), static_cast<int>(lo.y),
                                             static_cast<int>(hi.x - lo.x), static_cast<int>(hi.y - lo.y)}});
      if (picked && MenuItemChoosable(it)) {
        *chosen = it.id;
        done = true;
      }
    }
    ImGui::PopID();
  }
  return done;
}

bool SdlHost::MenuBarWidgets(int open_key, int* chosen) {
  if (!BarHeight() || menu_.menus.empty()) return false;
  bool done = false;
  // MenuItems refills this for the menus open in this frame, so the list holds just what was drawn
  // last.
  menu_items_.clear();
  ImGui::SetNextWindowSize(ImVec2(ImGui::GetIO().DisplaySize.x, static_cast<float>(kMenuBarPoints)));
  if (!ImGui::BeginMainMenuBar()) return false;
  const std::vector<HostMenuItem>& bar = menu_.menus[0];
  for (size_t i = 0; i < bar.size(); ++i) {
    const HostMenuItem& it = bar[i];
    if (it.flags & kMenuSeparator) continue;
    MenuLabel l = SplitLabel(it.text);
    bool enabled = !(it.flags & (kMenuGrayed | kMenuDisabled));
    ImGui::PushID(static_cast<int>(i));
    std::string label = l.label + "##bar";
    if (it.sub >= 0) {
      // BeginMenu looks for a popup under the same label and ID stack, so it finds this one open
      // within the same frame.
      if (open_key && l.key == open_key && enabled) ImGui::OpenPopup(label.c_str());
      bool open = ImGui::BeginMenu(label.c_str(), enabled);
      Underline(l, ImGui::GetStyle().ItemSpacing.x * 0.5f);
      if (open) {
        done = MenuItems(static_cast<size_t>(it.sub), 1, chosen) || done;
        ImGui::EndMenu();
      }
    } else {
      // An item on the bar itself is a command of its own.
      bool picked = ImGui::MenuItem(label.c_str(), nullptr, false, enabled);
      Underline(l, ImGui::GetStyle().ItemSpacing.x * 0.5f);
      if (picked && MenuItemChoosable(it)) {
        *chosen = it.id;
        done = true;
      }
    }
    ImGui::PopID();
  }
  ImGui::EndMainMenuBar();
  return done;
}

// Returns the mnemonic for RunMenus to take as open_key, or 0 when the key opens no menu.
int SdlHost::MenuKey(const SDL_KeyboardEvent& key) const {
  if (!BarHeight() || key.type != SDL_KEYDOWN || !(key.keysym.mod & KMOD_ALT) || menu_.menus.empty()) return 0;
  SDL_Keycode k = key.keysym.sym;
  char c = 0;
  // sym follows the keyboard layout, not the key's place, so it matches the letter underlined.
  // SDLK_f becomes 'F', the case SplitLabel stores.
  if (k >= SDLK_a && k <= SDLK_z) c = static_cast<char>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) c = static_cast<char>('0' + (k - SDLK_0));
  if (!c) return 0;
  for (const HostMenuItem& it : menu_.menus[0])
    if (it.sub >= 0 && SplitLabel(it.text).key == c) return c;
  return 0;
}

void SdlHost::PaintMenuBar() {
  if (!BarHeight() || !renderer_) return;
  if (!ui_.Prepare(renderer_, menu_glyphs_, log_)) return;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // The sizes are divisors below.
  if (ww <= 0 || wh <= 0) return;
  // A fresh input instead of the real one: the bar painted here is only a picture, and RunMenus
  // does the answering.
  UiInput idle;
  ui_.NewFrame(ww, wh, SDL_GetTicks64(), idle);
  int chosen = 0;
  MenuBarWidgets(0, &chosen);
  // Scales window points to output pixels: a window 800 wide with an output of 1600 gives 2.
  ui_.Render(renderer_, static_cast<float>(ow) / ww, static_cast<float>(oh) / wh);
}

int SdlHost::RunMenus(const SDL_Event* first, int open_key) {
  if (!window_ || !renderer_ || !ui_.Prepare(renderer_, menu_glyphs_, log_)) return 0;
  UiInput input;
  int mx = 0, my = 0;
  SDL_GetMouseState(&mx, &my);
  input.mouse_x = static_cast<float>(mx);
  input.mouse_y = static_cast<float>(my);
  int chosen = 0;
  bool done = false;
  int frames = 0;
  // While this is raised TakeEvent leaves SDL's input alone and MonitorsShown is false, so both
  // keep out of the menus' way. Every way out of the loop must reach the decrement below.
  ++box_depth_;
  auto frame = [&](int key) {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (ww <= 0 || wh <= 0) return;
    if (!ui_.Prepare(renderer_, menu_glyphs_, log_)) {
      done = true;
      return;
    }
    ui_.NewFrame(ww, wh, SDL_GetTicks64(), input);
    done = MenuBarWidgets(key, &chosen) || done;
    bool open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    DrawPicture();
    ui_.Render(renderer_, static_cast<float>(ow) / ww, static_cast<float>(oh) / wh);
    SDL_RenderPresent(renderer_);
    // The third frame is the earliest that may end the loop, as a click spends one frame on the
    // pointer's place and one on the press.
    ++frames;
    // Every menu closed, and no button held: back to the game.
    if (frames > 2 && !open && !input.mouse_down[0]) done = true;
  };
  if (first && first->type == SDL_MOUSEBUTTONDOWN) {
    input.mouse_x = static_cast<float>(first->button.x);
    input.mouse_y = static_cast<float>(first->button.y);
    // ImGui first sees the pointer over the bar, then the press. The button stays down until its
    // release arrives in the loop.
    frame(0);
    input.mouse_down[0] = true;
    frame(0);
  } else {
    // The key is passed for this one frame only; later frames pass 0, so a menu the player closes
    // is not opened again.
    frame(open_key);
  }
  while (!done) {
    SDL_Event ev;
    bool got = SDL_PollEvent(&ev);
    if (!got) {
      // Due timers go straight to the running loop's client, not through the queue, which is not
      // emptied until this loop returns.
      int id = 0;
      while (loop_client_ && TakeDueTimer(queue_, SDL_GetTicks64(), &id)) loop_client_->HandleEvent(TimerTick(id));
      int wait = loop_client_ ? MsUntilNextTimer(SDL_GetTicks64()) : -1;
      // At most 50 ms pass before a redraw: no timer (-1) or one due in 400 waits 50, one due in
      // 16 waits 16.
      got = SDL_WaitEventTimeout(&ev, wait < 0 || wait > 50 ? 50 : wait);
    }
    if (!got) {
      frame(0);
      continue;
    }
    switch (ev.type) {
      case SDL_QUIT:
        Translate(ev);
        done = true;
        break;
      case SDL_KEYDOWN:
        if (ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE) done = true;
        break;
      case SDL_MOUSEMOTION:
        // Another window's coordinates are relative to that window and would misplace the pointer.
        if (ev.motion.windowID != window_id_) break;
        input.mouse_x = static_cast<float>(ev.motion.x);
        input.mouse_y = static_cast<float>(ev.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.windowID != window_id_ || ev.button.button != SDL_BUTTON_LEFT) break;
        input.mouse_x = static_cast<float>(ev.button.x);
        input.mouse_y = static_cast<float>(ev.button.y);
        input.mouse_down[0] = ev.type == SDL_MOUSEBUTTONDOWN;
        break;
      case SDL_WINDOWEVENT:
        // Ends the menus but still goes through Translate, so the host does not miss the focus
        // change.
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) done = true;
        Translate(ev);
        break;
      default:
        break;
    }
    // One frame for each event, so a quick press and release are not merged into nothing.
    if (!done) frame(0);
  }
  // The popups close with the loop.
  UiInput idle;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // ImGui keeps popups open from frame to frame, so the next PaintMenuBar would still show the
  // menu. This frame only carries the closing and ends undrawn.
  ui_.NewFrame(ww, wh, SDL_GetTicks64(), idle);
  ImGui::ClosePopupsOverWindow(nullptr, false);
  ImGui::EndFrame();
  --box_depth_;
  // The last frame presented may still have a menu on it.
  frame_dirty_ = true;
  if (chosen) {
    HostEvent ev;
    ev.kind = HostEventKind::kCommand;
    ev.code = chosen;
    // Queued, not handled here, so the client gets the command once the menus' loop is over.
    Enqueue(ev);
    if (log_) LogWrite(*log_, LogLevel::kInfo, "menu: chose %d", chosen);
  }
  return chosen;
}
