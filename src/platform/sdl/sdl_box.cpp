// Message boxes: an ImGui box over the game picture, driven by a nested loop
// that keeps the engine's timer ticks flowing to the running loop's client.
#include <algorithm>
#include <cfloat>

#include "platform/headless/headless_host.h"
#include "platform/logger.h"
#include "platform/sdl/sdl_host_impl.h"
#include "platform/text_codec.h"

namespace {

// One row of the table that BoxFrame takes labels from and BoxEvent takes letter keys from.
struct ButtonInfo {
  int result;
  const char* label;      // as the system's own boxes label them
  SDL_Scancode mnemonic;  // the underlined letter, if any
};

constexpr ButtonInfo kButtons[] = {
    {kIdOk, "OK", SDL_SCANCODE_UNKNOWN},    {kIdCancel, "キャンセル", SDL_SCANCODE_UNKNOWN},
    {kIdAbort, "中止(A)", SDL_SCANCODE_A},  {kIdRetry, "再試行(R)", SDL_SCANCODE_R},
    {kIdIgnore, "無視(I)", SDL_SCANCODE_I}, {kIdYes, "はい(Y)", SDL_SCANCODE_Y},
    {kIdNo, "いいえ(N)", SDL_SCANCODE_N},
};

const ButtonInfo& InfoOf(int result) {
  for (const ButtonInfo& b : kButtons)
    if (b.result == result) return b;
  // A result without a row is labelled as OK.
  return kButtons[0];
}

// The buttons of a box type, left to right; unknown sets are OK alone.
int ButtonSet(int type, int out[3]) {
  // Fills only the entries it counts in the return value; the order is also the order of the focus
  // and of the default-button bits.
  switch (type & kBoxButtonMask) {
    case kBoxOkCancel:
      out[0] = kIdOk, out[1] = kIdCancel;
      return 2;
    case kBoxAbortRetryIgnore:
      out[0] = kIdAbort, out[1] = kIdRetry, out[2] = kIdIgnore;
      return 3;
    case kBoxYesNoCancel:
      out[0] = kIdYes, out[1] = kIdNo, out[2] = kIdCancel;
      return 3;
    case kBoxYesNo:
      out[0] = kIdYes, out[1] = kIdNo;
      return 2;
    case kBoxRetryCancel:
      out[0] = kIdRetry, out[1] = kIdCancel;
      return 2;
    default:
      out[0] = kIdOk;
      return 1;
  }
}

constexpr float kButtonWidth = 104.0f;
constexpr float kIconSide = 36.0f;
// MessageBox measures the text with this width and BoxFrame wraps at it, so a window of its own
// fits its text.
constexpr float kWrapWidth = 560.0f;
constexpr float kOwnMargin = 12.0f;

void DrawIcon(int icon) {
  ImVec2 p = ImGui::GetCursorScreenPos();
  // Drawing through the draw list does not move the layout cursor; the dummy item reserves the
  // square so that the text can follow beside it.
  ImGui::Dummy(ImVec2(kIconSide, kIconSide));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 c(p.x + kIconSide / 2, p.y + kIconSide / 2);
  float r = kIconSide / 2 - 1;
  const char* mark = nullptr;
  ImU32 ink = IM_COL32(255, 255, 255, 255);
  switch (icon) {
    case kBoxIconError:
      dl->AddCircleFilled(c, r, IM_COL32(200, 40, 40, 255));
      dl->AddLine(ImVec2(c.x - r / 2, c.y - r / 2), ImVec2(c.x + r / 2, c.y + r / 2), ink, 3.0f);
      dl->AddLine(ImVec2(c.x + r / 2, c.y - r / 2), ImVec2(c.x - r / 2, c.y + r / 2), ink, 3.0f);
      return;
    case kBoxIconWarning:
      dl->AddTriangleFilled(ImVec2(c.x, p.y + 1), ImVec2(p.x + 1, p.y + kIconSide - 2),
                            ImVec2(p.x + kIconSide - 1, p.y + kIconSide - 2), IM_COL32(240, 200, 40, 255));
      mark = "!";
      // Black, since white would be hard to read on the yellow triangle.
      ink = IM_COL32(0, 0, 0, 255);
      break;
    case kBoxIconQuestion:
      dl->AddCircleFilled(c, r, IM_COL32(40, 100, 200, 255));
      mark = "?";
      break;
    case kBoxIconInfo:
      dl->AddCircleFilled(c, r, IM_COL32(40, 100, 200, 255));
      mark = "i";
      break;
    default:
      // Leaves before `mark`, still null, could be measured.
      return;
  }
  ImVec2 ts = ImGui::CalcTextSize(mark);
  // Centres the mark on its measured size; the triangle is wider towards its base, so its mark
  // sits 3 points lower.
  dl->AddText(ImVec2(c.x - ts.x / 2, c.y - ts.y / 2 + (icon == kBoxIconWarning ? 3 : 0)), ink, mark);
}

bool HasIcon(int type) {
  int icon = type & kBoxIconMask;
  return icon == kBoxIconError || icon == kBoxIconWarning || icon == kBoxIconQuestion || icon == kBoxIconInfo;
}

}  // namespace

// The state of one open box, living on the stack of its MessageBox call. `answer` stays 0 while
// the box is open, and any other value ends the loop. Window and renderer are borrowed from the
// host.
struct SdlHost::Box {
  int type = 0;
  std::string text, caption;  // UTF-8
  int buttons[3] = {};
  int count = 0;
  int focus = 0;
  int answer = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Uint32 window_id = 0;
  bool own_window = false;
  UiInput input;
  int frames = 0;  // frames to draw before waiting: the layout settles over a few
};

// Reuses a box window that already exists, leaving its title alone. A new one starts hidden at a
// provisional size, since MessageBox sizes it before showing it. On failure nothing is left
// behind.
bool SdlHost::OpenBoxWindow(const std::string& caption_utf8) {
  if (box_window_) return true;
  box_window_ = SDL_CreateWindow(caption_utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480, 160,
                                 SDL_WINDOW_HIDDEN);
  if (!box_window_) return false;
  box_renderer_ = SDL_CreateRenderer(box_window_, -1, 0);
  // A machine without a working accelerated driver still gets its box through the software
  // renderer.
  if (!box_renderer_) box_renderer_ = SDL_CreateRenderer(box_window_, -1, SDL_RENDERER_SOFTWARE);
  if (!box_renderer_) {
    SDL_DestroyWindow(box_window_);
    box_window_ = nullptr;
    return false;
  }
  return true;
}

// The texture goes first, then the renderer, then the window, each before the thing it depends on.
// Calling it with nothing open is harmless.
void SdlHost::CloseBoxWindow() {
  if (box_renderer_) {
    ui_.ReleaseTexture(box_renderer_);
    SDL_DestroyRenderer(box_renderer_);
  }
  box_renderer_ = nullptr;
  if (box_window_) SDL_DestroyWindow(box_window_);
  box_window_ = nullptr;
}

// Blocks until the box is answered and returns the button's id. All three ways out, unattended,
// not showable and answered, append the answer to `box_answers_`.
int SdlHost::MessageBox(const std::string& text, const std::string& caption, int type) {
  Box box;
  box.type = type;
  box.text = Cp932ToUtf8(text);
  box.caption = Cp932ToUtf8(caption);
  box.count = ButtonSet(type, box.buttons);
  // The default-button bits pick the first focus, as the system's boxes do.
  int first = (type >> 8) & 0x0f;
  // With Yes and No, a value of 1 starts on No; a value of 2 points past the two buttons and falls
  // back to the first.
  box.focus = first < box.count ? first : 0;

  // Answers at once and opens no window, since the loop below would wait for a player who is not
  // there.
  if (unattended_boxes) {
    int answer = DefaultBoxAnswer(type);
    if (log_)
      LogWrite(*log_, LogLevel::kWarn,
               "box: caption \"%s\" text \"%s\" buttons %s answer %s (default: no one sees boxes under the %s driver)",
               box.caption.c_str(), box.text.c_str(), BoxButtonsName(type), BoxResultName(answer),
               SDL_GetCurrentVideoDriver());
    box_answers_.push_back(answer);
    return answer;
  }
  // Only the hidden flag is tested, so a minimised game window still carries its box.
  bool main_visible = HasMainWindow() && renderer_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN);
  if (main_visible) {
    box.window = window_;
    box.renderer = renderer_;
  } else if (box_window_ || OpenBoxWindow(box.caption)) {
    // Only the outermost box owns the window. A nested box draws inside the one already open and
    // must not close it, as the outer loop still needs it.
    box.own_window = box_depth_ == 0;
    box.window = box_window_;
    box.renderer = box_renderer_;
  }
  // The button labels are Japanese too, so their characters have to be in the atlas along with the
  // text.
  std::string glyphs = box.text + box.caption;
  for (int i = 0; i < box.count; ++i) glyphs += InfoOf(box.buttons[i]).label;
  // With no window or no font texture the player could see nothing to answer, so the default
  // answer is taken instead of waiting.
  if (!box.window || !ui_.Prepare(box.renderer, glyphs, log_)) {
    if (box.own_window) CloseBoxWindow();
    int answer = DefaultBoxAnswer(type);
    if (log_)
      LogWrite(*log_, LogLevel::kError, "box: cannot be shown (%s); caption \"%s\" text \"%s\" answer %s",
               SDL_GetError(), box.caption.c_str(), box.text.c_str(), BoxResultName(answer));
    box_answers_.push_back(answer);
    return answer;
  }
  box.window_id = SDL_GetWindowID(box.window);
  if (box.own_window) {
    // Size the window to the box before it shows.
    ImGuiIO& io = ImGui::GetIO();
    const ImGuiStyle& style = ImGui::GetStyle();
    ImFont* font = io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
    // Measured through the font itself because ImGui::CalcTextSize needs a current font, which is
    // set only once a frame has begun.
    ImVec2 ts = font ? font->CalcTextSizeA(font->FontSize, FLT_MAX, kWrapWidth, box.text.data(),
                                           box.text.data() + box.text.size())
                     : ImVec2(kWrapWidth, 64);
    float icon = HasIcon(type) ? kIconSide + style.ItemSpacing.x : 0.0f;
    // Three buttons take 3 * 104 = 312 points plus two gaps. The window is as wide as the wider of
    // this row and the icon with its text.
    float buttons = box.count * kButtonWidth + (box.count - 1) * style.ItemSpacing.x;
    float w = std::max(icon + ts.x, buttons) + 2 * (style.WindowPadding.x + kOwnMargin);
    float button_h = (font ? font->FontSize : 16) + 2 * style.FramePadding.y;
    float h = std::max(ts.y, HasIcon(type) ? kIconSide : 0.0f) + 2 * style.ItemSpacing.y + button_h +
              2 * (style.WindowPadding.y + kOwnMargin);
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    // At most nine tenths of the screen: 1920 usable points allow 1728. The inner max keeps the
    // upper bound from dropping below 240, which std::clamp does not permit.
    int iw = std::clamp(static_cast<int>(w), 240, std::max(240, usable.w * 9 / 10));
    int ih = std::clamp(static_cast<int>(h), 100, std::max(100, usable.h * 9 / 10));
    SDL_SetWindowTitle(box.window, box.caption.c_str());
    SDL_SetWindowSize(box.window, iw, ih);
    SDL_SetWindowPosition(box.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(box.window);
    SDL_RaiseWindow(box.window);
  }

  // A tick handled in the loop may open another box through the client; the depth tells that call
  // that it is nested.
  ++box_depth_;
  // An auto-sized ImGui window knows its size only after a frame has been laid out, so the first
  // few are drawn without waiting for events.
  box.frames = 3;
  while (!box.answer) {
    SDL_Event ev;
    while (!box.answer && SDL_PollEvent(&ev)) BoxEvent(box, ev);
    if (box.answer) break;
    // The engine halts in its box mode meanwhile; its ticks still arrive.
    int id = 0;
    while (loop_client_ && TakeDueTimer(queue_, SDL_GetTicks64(), &id)) loop_client_->HandleEvent(TimerTick(id));
    // A new game picture calls for a redraw only when the box shares the game's renderer, because
    // BoxFrame then paints the picture beneath it.
    if (box.frames > 0 || (frame_dirty_ && box.renderer == renderer_)) {
      BoxFrame(box);
      if (box.frames > 0) --box.frames;
      // Events and ticks get their turn between two frames.
      continue;
    }
    // Sleeps until the next tick is due; -1 waits for an event without limit when no client wants
    // ticks.
    int wait = loop_client_ ? MsUntilNextTimer(SDL_GetTicks64()) : -1;
    if (SDL_WaitEventTimeout(&ev, wait)) BoxEvent(box, ev);
  }
  --box_depth_;
  box_buttons_.clear();
  if (box.own_window) CloseBoxWindow();
  // The picture on screen still has the box over it and must be drawn again.
  frame_dirty_ = true;
  if (log_)
    LogWrite(*log_, LogLevel::kInfo, "box: caption \"%s\" text \"%s\" buttons %s answer %s", box.caption.c_str(),
             box.text.c_str(), BoxButtonsName(type), BoxResultName(box.answer));
  box_answers_.push_back(box.answer);
  return box.answer;
}

// Turns one event into an answer, a focus change or ImGui input. Keys are handled here and are not
// passed to ImGui; the mouse goes through `box.input`, and BoxFrame finds the clicked button.
void SdlHost::BoxEvent(Box& box, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      // Quitting also closes the box, and the event still goes to Translate, so it is not
      // swallowed by the nested loop.
      box.answer = DefaultBoxAnswer(box.type);
      Translate(ev);
      return;
    case SDL_KEYDOWN: {
      Uint32 id = ev.key.windowID;
      // Keys of the game window count even when the box has its own, as the focus may still be
      // there; those of other windows are ignored.
      if (id != 0 && id != box.window_id && id != window_id_) return;
      // A key held since before the box must not answer a box nobody has read.
      if (ev.key.repeat) return;
      SDL_Scancode sc = ev.key.keysym.scancode;
      switch (sc) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE:
          box.answer = box.buttons[box.focus];
          return;
        case SDL_SCANCODE_ESCAPE:
          box.answer = DefaultBoxAnswer(box.type);
          return;
        case SDL_SCANCODE_TAB:
          // Shift+Tab adds count - 1 instead of subtracting 1, which keeps the remainder from
          // going negative: from button 0 of 3, (0 + 2) % 3 is 2.
          box.focus = (box.focus + ((ev.key.keysym.mod & KMOD_SHIFT) ? box.count - 1 : 1)) % box.count;
          box.frames = std::max(box.frames, 1);
          return;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_UP:
          box.focus = (box.focus + box.count - 1) % box.count;
          box.frames = std::max(box.frames, 1);
          return;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_DOWN:
          box.focus = (box.focus + 1) % box.count;
          box.frames = std::max(box.frames, 1);
          return;
        default:
          // Buttons without a letter hold SDL_SCANCODE_UNKNOWN; the extra test stops a key SDL
          // cannot name from pressing one of them.
          for (int i = 0; i < box.count; ++i)
            if (InfoOf(box.buttons[i]).mnemonic == sc && sc != SDL_SCANCODE_UNKNOWN) box.answer = box.buttons[i];
          return;
      }
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.windowID != box.window_id) return;
      // Stored as a position, not a movement, so several motions before a frame simply leave the
      // latest.
      box.input.mouse_x = static_cast<float>(ev.motion.x);
      box.input.mouse_y = static_cast<float>(ev.motion.y);
      box.frames = std::max(box.frames, 1);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.windowID != box.window_id) return;
      // ImGui counts left, right, middle as 0, 1, 2; further buttons are dropped.
      int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (ev.button.button == SDL_BUTTON_MIDDLE) b = 2;
      if (b < 0) return;
      box.input.mouse_x = static_cast<float>(ev.button.x);
      box.input.mouse_y = static_cast<float>(ev.button.y);
      box.input.mouse_down[b] = ev.type == SDL_MOUSEBUTTONDOWN;
      // Each press and release needs a frame of its own to count as a click.
      BoxFrame(box);
      // One more frame shows the button's new look after the press or release.
      box.frames = std::max(box.frames, 1);
      return;
    }
    case SDL_MOUSEWHEEL:
      if (ev.wheel.windowID != box.window_id) return;
      // Adds up until NewFrame takes it, so quick notches between frames are not lost.
      box.input.wheel += static_cast<float>(ev.wheel.y);
      box.frames = std::max(box.frames, 1);
      return;
    case SDL_WINDOWEVENT: {
      Uint32 id = ev.window.windowID;
      if (id == box.window_id) box.frames = std::max(box.frames, 1);
      if (box.own_window && id == box.window_id) {
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) box.answer = DefaultBoxAnswer(box.type);
        // Events of the box's own window end here and never reach Translate.
        return;
      }
      if (window_ && id == window_id_) {
        // The game window is disabled under its box: its close and maximise
        // boxes do nothing; size, focus and exposure still count.
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          SDL_RestoreWindow(window_);
          return;
        }
        Translate(ev);
      }
      return;
    }
    default:
      return;
  }
}

// Draws the box once and reads the mouse: a click on a button sets `box.answer`. It draws nothing
// when the window has no area or the font texture cannot be made.
void SdlHost::BoxFrame(Box& box) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(box.window, &ww, &wh);
  SDL_GetRendererOutputSize(box.renderer, &ow, &oh);
  if (ww <= 0 || wh <= 0) return;
  // A nested box may have moved the atlas texture to another renderer.
  if (!ui_.Prepare(box.renderer, std::string(), log_)) return;
  ui_.NewFrame(ww, wh, SDL_GetTicks64(), box.input);
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
  float wrap = kWrapWidth;
  float text_limit = 0.0f;
  float button_h = ImGui::GetFontSize() + 2 * style.FramePadding.y;
  if (box.own_window) {
    // The window is the box.
    flags |= ImGuiWindowFlags_NoTitleBar;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(ww), static_cast<float>(wh)));
    // Takes off the same margins, spacing and button row that MessageBox added, leaving the height
    // meant for the text.
    text_limit = wh - 2 * (style.WindowPadding.y + kOwnMargin) - 2 * style.ItemSpacing.y - button_h;
  } else {
    flags |= ImGuiWindowFlags_AlwaysAutoResize;
    // The pivot of one half centres the box itself, and ImGuiCond_Always repeats this each frame,
    // as its size changes while the layout settles.
    ImGui::SetNextWindowPos(ImVec2(ww * 0.5f, wh * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // Seven tenths of the window, within limits: 640 points wrap at 448, 1000 points at 560.
    wrap = std::clamp(ww * 0.7f, 160.0f, kWrapWidth);
    text_limit = wh - 2 * style.WindowPadding.y - 2 * style.ItemSpacing.y - button_h - ImGui::GetFrameHeight() - 16;
  }
  // Keeps room for at least one line in a very low window.
  text_limit = std::max(text_limit, ImGui::GetFontSize());
  // ImGui takes a window's identity from "###" onwards only and shows what comes before, so the
  // caption can be any text, even an empty one.
  std::string title = box.caption + "###qelbo-box";
  // A window of its own keeps the margin it was sized with.
  ImVec2 padding(style.WindowPadding.x + (box.own_window ? kOwnMargin : 0.0f),
                 style.WindowPadding.y + (box.own_window ? kOwnMargin : 0.0f));
  // Begin reads the padding, so it is set just before and taken back right after, and the inner
  // windows keep the normal one.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  bool open = ImGui::Begin(title.c_str(), nullptr, flags);
  ImGui::PopStyleVar();
  if (open) {
    if (HasIcon(box.type)) {
      DrawIcon(box.type & kBoxIconMask);
      ImGui::SameLine();
    }
    const char* begin = box.text.data();
    const char* end = begin + box.text.size();
    ImVec2 ts = ImGui::CalcTextSize(begin, end, false, wrap);
    if (ts.y > text_limit) {
      // Long texts scroll rather than push the buttons off the window.
      ImGui::BeginChild("text", ImVec2(wrap + style.ScrollbarSize, text_limit), false);
      // 0 wraps at the right edge of the child, which was made wider by the scrollbar so the text
      // keeps its full width.
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextUnformatted(begin, end);
      ImGui::PopTextWrapPos();
      ImGui::EndChild();
    } else {
      // The wrap position counts from the window's left edge; adding the cursor makes the width
      // start after the icon.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
      ImGui::TextUnformatted(begin, end);
      ImGui::PopTextWrapPos();
    }
    ImGui::Spacing();
    float row = box.count * kButtonWidth + (box.count - 1) * style.ItemSpacing.x;
    // Refilled each frame with the rectangles in window points, in button order; MessageBox
    // empties it when the box closes.
    box_buttons_.clear();
    float avail = ImGui::GetContentRegionAvail().x;
    if (avail > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - row) / 2);
    for (int i = 0; i < box.count; ++i) {
      if (i > 0) ImGui::SameLine();
      bool focused = i == box.focus;
      // The keyboard focus is the box's own, so ImGui does not know of it; the colour and the
      // frame below show it.
      if (focused) ImGui::PushStyleColor(ImGuiCol_Button, style.Colors[ImGuiCol_ButtonHovered]);
      // Sets the id by position, so it does not depend on the label alone.
      ImGui::PushID(i);
      if (ImGui::Button(InfoOf(box.buttons[i]).label, ImVec2(kButtonWidth, 0))) box.answer = box.buttons[i];
      ImGui::PopID();
      ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      box_buttons_.push_back(SDL_Rect{static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x - lo.x),
                                      static_cast<int>(hi.y - lo.y)});
      if (focused) {
        ImGui::PopStyleColor();
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                            IM_COL32(255, 255, 255, 220), style.FrameRounding, 0, 1.5f);
      }
    }
  }
  // ImGui requires End even when Begin returned false.
  ImGui::End();
  if (box.renderer == renderer_) {
    // Black clears the bars around the picture. The picture comes next and the box last, so the
    // box lies on top.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    DrawPicture();
    // The newest picture has just been drawn, so the loop need not draw again for it.
    frame_dirty_ = false;
  } else {
    ImVec4 bg = style.Colors[ImGuiCol_WindowBg];
    SDL_SetRenderDrawColor(box.renderer, static_cast<Uint8>(bg.x * 255), static_cast<Uint8>(bg.y * 255),
                           static_cast<Uint8>(bg.z * 255), 255);
    SDL_RenderClear(box.renderer);
  }
  // Points to pixels: a window 800 points wide with 1600 pixels of output is drawn at scale 2.
  ui_.Render(box.renderer, static_cast<float>(ow) / ww, static_cast<float>(oh) / wh);
  SDL_RenderPresent(box.renderer);
}
