// The engine's debug monitors as ImGui windows over the game's picture:
// lines drawn in cells of a fixed width (a double-byte character takes two),
// a filter box, scroll bars and the wheel; a click, the close box and the
// monitor keys go back to the engine, which acts on its next step.
#include "platform/monitor_source.h"
#include "platform/sdl/sdl_host_impl.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/vk.h"

namespace {

// The width of a line's button in cells. DrawCells adds nothing to ImGui's layout, so this sets
// how far a panel scrolls sideways, and clicks reach columns 0 to 127.
constexpr int kContentColumns = 128;

// One code point of UTF-8 at s (before end); its length in *n (at least 1).
unsigned NextChar(const char* s, const char* end, int* n) {
  // Reads a byte at once, so s must lie before end.
  const unsigned char c = static_cast<unsigned char>(*s);
  // The top bits of the first byte give the length: 0xE3 >> 4 is 14, so three bytes. A stray
  // continuation byte counts as one character.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end is taken as a single byte, so the caller never steps past end.
  if (end - s < len) len = 1;
  // The mask keeps the first byte's payload: for three bytes it is 0x0F, and E3 81 82 comes out as
  // 0x3042.
  unsigned v = len == 1 ? c : c & (0x7F >> len);
  for (int i = 1; i < len; ++i) v = (v << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  *n = len;
  return v;
}

// The cells a character takes: one for ASCII and half-width katakana, two
// for the double-byte characters, as their bytes count in the engine.
int CellsOf(unsigned c) { return c < 0x100 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2; }

// Places each character by itself on the grid, whatever its glyph's width, so that columns line up
// and a click's distance divided by the cell gives its column.
void DrawCells(ImDrawList* list, ImVec2 at, float cell, const std::string& utf8, ImU32 colour) {
  const char* s = utf8.data();
  const char* end = s + utf8.size();
  float x = at.x;
  while (s < end) {
    int n = 1;
    unsigned c = NextChar(s, end, &n);
    if (c != ' ') list->AddText(ImVec2(x, at.y), colour, s, s + n);
    x += cell * static_cast<float>(CellsOf(c));
    s += n;
  }
}

// The keys a focused panel takes; others go on to the game. Letters have their upper-case ASCII
// codes as virtual keys.
bool MonitorKey(int vk) {
  switch (vk) {
    case kVkPrior:
    case kVkNext:
    case kVkHome:
    case kVkEnd:
    case kVkUp:
    case kVkDown:
    case kVkLeft:
    case kVkRight:
    case 'D':
    case 'F':
    case 'R':
    case 'W':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool SdlHost::MonitorsShown() const {
  // Menus raise box_depth_ as well, and they run frames of their own on the same ui_.
  if (!monitors_ || !renderer_ || box_depth_ > 0) return false;
  for (int p = 0; p < monitors_->PanelCount(); ++p)
    if (monitors_->PanelOpen(p)) return true;
  return false;
}

// Decides by the focus, pointer and typing flags that DrawMonitors left, so the answer reflects
// the last frame drawn.
bool SdlHost::MonitorEvent(const SDL_Event& ev) {
  if (!MonitorsShown()) {
    monitor_focus_ = -1;
    monitor_mouse_ = monitor_text_ = false;
    return false;
  }
  UiInput& in = monitor_input_;
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      // Noted even when the game gets the event, or ImGui would never learn that the pointer had
      // reached a panel.
      in.mouse_x = static_cast<float>(ev.motion.x);
      in.mouse_y = static_cast<float>(ev.motion.y);
      return monitor_mouse_;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // ImGui numbers the buttons left 0, right 1, middle 2, unlike SDL.
      int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (ev.button.button == SDL_BUTTON_MIDDLE) b = 2;
      if (b < 0) return monitor_mouse_;
      in.mouse_x = static_cast<float>(ev.button.x);
      in.mouse_y = static_cast<float>(ev.button.y);
      in.mouse_down[b] = ev.type == SDL_MOUSEBUTTONDOWN;
      // Read before the frame is drawn, since drawing the monitors sets the flag anew and the
      // click belongs to what was on screen.
      const bool taken = monitor_mouse_;
      // Each press and release needs a frame of its own to count as a click.
      RenderFrame();
      return taken;
    }
    case SDL_MOUSEWHEEL:
      if (!monitor_mouse_) return false;
      // Added up, as several wheel events can come before the next frame.
      in.wheel += static_cast<float>(ev.wheel.y);
      return true;
    case SDL_TEXTINPUT:
      if (!monitor_text_) return false;
      in.text += ev.text.text;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      SDL_Scancode sc = ev.key.keysym.scancode;
      if (sc <= SDL_SCANCODE_UNKNOWN || sc >= 512) return false;
      const bool down = ev.type == SDL_KEYDOWN;
      in.ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
      in.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
      in.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
      // While a text field is active it gets all keys, so typing in it triggers neither monitor
      // keys nor the game's.
      if (monitor_text_) {
        in.keys[sc] = down;
        return true;
      }
      // A key still held when typing ended gets its release here; without this ImGui would think
      // it down.
      in.keys[sc] = false;
      const int vk = ScancodeToVk(sc);
      if (monitor_focus_ < 0 || !MonitorKey(vk)) return false;
      // Shift + a letter stays the game's hot key, which toggles the monitor.
      if ((vk >= 'A' && vk <= 'Z') && in.shift) return false;
      // Only the press acts, but the release is taken too, so the game sees no release without a
      // press.
      if (down) monitors_->Key(monitor_focus_, vk);
      return true;
    }
    default:
      return false;
  }
}

void SdlHost::DrawMonitors() {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  if (ww <= 0 || wh <= 0 || !ui_.Prepare(renderer_, std::string(), log_)) return;
  ui_.NewFrame(ww, wh, SDL_GetTicks64(), monitor_input_);
  monitors_->BeginFrame();
  const float cell = ImGui::CalcTextSize("M").x;
  const float line_h = ImGui::GetTextLineHeightWithSpacing();
  // Stays -1 unless a panel below turns out to have the focus.
  monitor_focus_ = -1;
  for (int p = 0; p < monitors_->PanelCount(); ++p) {
    if (!monitors_->PanelOpen(p)) continue;
    // Cascades the panels: number 0 starts at 12, number 2 at 68. FirstUseEver leaves a panel
    // alone once it has been moved.
    const float offset = 12.0f + 28.0f * static_cast<float>(p);
    ImGui::SetNextWindowPos(ImVec2(offset, offset), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(cell * 64.0f, line_h * 14.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.9f);
    bool open = true;
    if (ImGui::Begin(monitors_->PanelTitle(p), &open, ImGuiWindowFlags_NoCollapse)) {
      if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) monitor_focus_ = p;
      char filter[128] = {};
      std::string f = monitors_->Filter(p);
      // Copied only if a zero byte still fits behind it; copy writes none, the cleared buffer
      // supplies it.
      if (f.size() < sizeof filter) f.copy(filter, f.size());
      ImGui::SetNextItemWidth(cell * 24.0f);
      if (ImGui::InputTextWithHint("##filter", "filter", filter, sizeof filter)) monitors_->SetFilter(p, filter);
      // The line to scroll to, or -1. It is kept until the child window is current, because
      // SetScrollY acts on the current window.
      int top = -1;
      if (monitors_->HasGoTo(p)) {
        ImGui::SameLine();
        ImGui::SetNextItemWidth(cell * 12.0f);
        if (ImGui::InputTextWithHint("##goto", "go to", monitor_goto_, sizeof monitor_goto_,
                                     ImGuiInputTextFlags_CharsDecimal | ImGuiInputTextFlags_EnterReturnsTrue))
          top = monitors_->GoTo(p, monitor_goto_);
      }
      ImGui::SameLine();
      ImGui::TextDisabled("%d lines", monitors_->ListedCount(p));
      ImGui::BeginChild("##lines", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
      const int asked = monitors_->TakeScrollRequest(p);
      // The engine's own request wins over the go-to field.
      if (asked >= 0) top = asked;
      if (top >= 0) ImGui::SetScrollY(static_cast<float>(top) * line_h);
      ImDrawList* list = ImGui::GetWindowDrawList();
      const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
      const ImU32 hover = ImGui::GetColorU32(ImGuiCol_HeaderHovered);
      const ImU32 changed = IM_COL32(255, 210, 80, 255);
      ImGuiListClipper clip;
      // Only the lines in view are fetched and drawn, which keeps long lists cheap.
      clip.Begin(monitors_->ListedCount(p), line_h);
      while (clip.Step()) {
        for (int k = clip.DisplayStart; k < clip.DisplayEnd; ++k) {
          // Taken before the button moves the cursor. It shifts with scrolling, so columns count
          // from the line's real start.
          const ImVec2 at = ImGui::GetCursorScreenPos();
          ImGui::PushID(k);
          // This height plus ImGui's item spacing makes line_h, the step the clipper and
          // SetScrollY reckon with.
          const ImVec2 size(cell * kContentColumns, ImGui::GetTextLineHeight());
          // With 8-point cells, a click 30 points into the line reports column 3.
          if (ImGui::InvisibleButton("##line", size))
            monitors_->Click(p, k, static_cast<int>((ImGui::GetIO().MousePos.x - at.x) / cell));
          // Drawn ahead of the text so that it lies behind it.
          if (ImGui::IsItemHovered()) list->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), hover);
          DrawCells(list, at, cell, monitors_->ListedLine(p, k), monitors_->ListedLineChanged(p, k) ? changed : text);
          ImGui::PopID();
        }
      }
      ImGui::EndChild();
    }
    // ImGui wants End after every Begin, even one that returned false, so closing the panel waits
    // until after it.
    ImGui::End();
    if (!open) monitors_->Close(p);
  }
  const ImGuiIO& io = ImGui::GetIO();
  // Kept for MonitorEvent, which needs them between frames.
  monitor_mouse_ = io.WantCaptureMouse;
  monitor_text_ = io.WantTextInput;
  ui_.Render(renderer_, static_cast<float>(ow) / static_cast<float>(ww),
             static_cast<float>(oh) / static_cast<float>(wh));
}
