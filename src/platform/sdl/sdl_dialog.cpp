// The game's dialogs: an ImGui window over the game picture with its
// controls, run in a nested loop like the boxes, so the engine's ticks keep
// arriving. The folder chooser of a Browse button walks the game's own
// file-system view that the dialog hands over.
#include <algorithm>
#include <cstring>

#include "platform/headless/headless_host.h"
#include "platform/logger.h"
#include "platform/sdl/sdl_host_impl.h"
#include "platform/text_codec.h"

namespace {

// Runs a modal dialog and returns the id that ended it. Dialog copies the spec's CP932 text into a
// DialogRun as UTF-8, picks the game window or a box window, then loops until the run's answer is
// non-zero. DialogEvent turns SDL events into ImGui input and asks for redraws; DialogFrame draws
// the controls and buttons, and the folder chooser while it is open. Edits go into the caller's
// spec at once, whatever the answer. Due timers reach the loop client between frames.
constexpr float kDialogWidth = 460.0f;
constexpr int kOwnWidth = 560, kOwnHeight = 380;

// An edit field's UTF-8 buffer: room for every CP932 byte as three.
std::vector<char> EditBuffer(const std::string& cp932, size_t max_bytes) {
  std::string utf8 = Cp932ToUtf8(cp932);
  // Sized by the longer of limit and text, so the copy below fits; the extra zero byte ends the
  // string. A limit of 10 gives 31 bytes unless the text itself is longer.
  std::vector<char> buf(std::max(max_bytes * 3, utf8.size()) + 1, 0);
  std::memcpy(buf.data(), utf8.data(), utf8.size());
  return buf;
}

}  // namespace

// State of one open dialog, living on Dialog's stack. labels, edits and items run parallel to
// spec->controls, so the number and order of controls must not change while it is open.
struct SdlHost::DialogRun {
  DialogSpec* spec = nullptr;
  std::string caption, ok, cancel, browse, up;  // UTF-8
  std::vector<std::string> labels;              // per control, UTF-8
  std::vector<std::vector<char>> edits;         // per control (edits only)
  std::vector<std::vector<std::string>> items;  // per control (lists only)
  // 0 while the dialog is open; setting it ends the loop.
  int answer = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  Uint32 window_id = 0;
  // Set when the dialog uses the box window with no other box open; it then sizes, shows and
  // closes that window itself.
  bool own_window = false;
  UiInput input;
  // Frames still owed. Events raise it to at least 1, and the loop counts it down.
  int frames = 0;
  bool focus_edit = true;
  // The folder chooser.
  bool choosing = false;
  // Index into spec->controls of the edit field that gets the chosen path.
  size_t choose_for = 0;
  std::string folder;                // CP932, "" = the drives
  std::vector<std::string> folders;  // CP932
  // Index into folders, -1 for none. It must be reset whenever folders is reloaded.
  int chosen = -1;
};

// Blocks until answered. If no window or font can be had it returns kIdCancel at once, before
// box_depth_ is touched or an answer is recorded.
int SdlHost::Dialog(DialogSpec& spec) {
  DialogRun run;
  run.spec = &spec;
  run.caption = Cp932ToUtf8(spec.caption);
  run.ok = spec.ok_text.empty() ? "OK" : Cp932ToUtf8(spec.ok_text);
  run.cancel = spec.cancel_text.empty() ? "キャンセル" : Cp932ToUtf8(spec.cancel_text);
  run.browse = "浏览";
  run.up = "..";
  // Text to be shown is gathered here so its characters are handed to the font before the first
  // frame.
  std::string glyphs = run.caption + run.ok + run.cancel + run.browse + Cp932ToUtf8(spec.browse_title);
  bool has_edit = false;
  for (const DialogControl& c : spec.controls) {
    // An edit field's text goes to its buffer instead; the empty label keeps the indexes in step.
    run.labels.push_back(Cp932ToUtf8(c.kind == DialogControlKind::kEdit ? std::string() : c.text));
    glyphs += run.labels.back();
    run.edits.push_back(c.kind == DialogControlKind::kEdit ? EditBuffer(c.text, c.max_bytes) : std::vector<char>());
    has_edit = has_edit || c.kind == DialogControlKind::kEdit;
    std::vector<std::string> items;
    for (const std::string& i : c.items) {
      items.push_back(Cp932ToUtf8(i));
      glyphs += items.back();
    }
    run.items.push_back(std::move(items));
  }
  // A hidden game window cannot carry the dialog, so that case goes to the box window as well.
  bool main_visible = HasMainWindow() && renderer_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN);
  if (main_visible) {
    run.window = window_;
    run.renderer = renderer_;
  } else if (box_window_ || OpenBoxWindow(run.caption)) {
    // A dialog opened from inside another box shares the window and must leave it open for the
    // outer one.
    run.own_window = box_depth_ == 0;
    run.window = box_window_;
    run.renderer = box_renderer_;
  }
  if (!run.window || !ui_.Prepare(run.renderer, glyphs, log_)) {
    if (run.own_window) CloseBoxWindow();
    if (log_)
      LogWrite(*log_, LogLevel::kError, "dialog %d: cannot be shown (%s); caption \"%s\" answer cancel", spec.resource,
               SDL_GetError(), run.caption.c_str());
    return kIdCancel;
  }
  run.window_id = SDL_GetWindowID(run.window);
  if (run.own_window) {
    SDL_SetWindowTitle(run.window, run.caption.c_str());
    SDL_SetWindowSize(run.window, kOwnWidth, kOwnHeight);
    SDL_SetWindowPosition(run.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(run.window);
    SDL_RaiseWindow(run.window);
  }
  // The input method is on while an edit field is open.
  if (has_edit) SDL_StartTextInput();
  // Held up for the whole loop: a nested dialog sees it and does not take over the box window, and
  // Translate does not open the menus on a press in the bar.
  ++box_depth_;
  // ImGui sizes an auto-resizing window from what it measured the frame before, so the first frame
  // is not yet the settled layout.
  run.frames = 3;
  while (!run.answer) {
    SDL_Event ev;
    while (!run.answer && SDL_PollEvent(&ev)) DialogEvent(run, ev);
    if (run.answer) break;
    int id = 0;
    while (loop_client_ && TakeDueTimer(queue_, SDL_GetTicks64(), &id)) loop_client_->HandleEvent(TimerTick(id));
    // Redraws when a frame is owed, or when the game picture under the dialog has changed. It then
    // goes back to polling rather than waiting.
    if (run.frames > 0 || (frame_dirty_ && run.renderer == renderer_)) {
      DialogFrame(run);
      if (run.frames > 0) --run.frames;
      continue;
    }
    // Sleeps no longer than the next timer allows; without a loop client there are no ticks to
    // deliver, and -1 waits for an event.
    int wait = loop_client_ ? MsUntilNextTimer(SDL_GetTicks64()) : -1;
    // The wait takes the event off SDL's queue, so it has to be handled here.
    if (SDL_WaitEventTimeout(&ev, wait)) DialogEvent(run, ev);
  }
  --box_depth_;
  if (has_edit) SDL_StopTextInput();
  if (run.own_window) CloseBoxWindow();
  // The game picture must be drawn again to wipe the dialog off it.
  frame_dirty_ = true;
  if (log_)
    LogWrite(*log_, LogLevel::kInfo, "dialog %d: caption \"%s\" answer %s", spec.resource, run.caption.c_str(),
             BoxResultName(run.answer));
  box_answers_.push_back(run.answer);
  return run.answer;
}

// Feeds one event to the dialog. Mouse input counts only from the dialog's window; keys are also
// taken from the game window or with window id 0.
void SdlHost::DialogEvent(DialogRun& run, const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT:
      run.answer = kIdCancel;
      // Closing the dialog is not enough: Translate passes the quit on to the host, so it outlives
      // this loop.
      Translate(ev);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Uint32 id = ev.key.windowID;
      if (id != 0 && id != run.window_id && id != window_id_) return;
      SDL_Scancode sc = ev.key.keysym.scancode;
      bool down = ev.type == SDL_KEYDOWN;
      // Repeats are left out so that a key still held from before the dialog opened cannot answer
      // it. While the chooser is open, Enter goes to ImGui instead.
      if (down && !ev.key.repeat && !run.choosing) {
        if (sc == SDL_SCANCODE_ESCAPE && run.spec->has_cancel) {
          run.answer = kIdCancel;
          return;
        }
        if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
          run.answer = kIdOk;
          return;
        }
      }
      // Escape leaves only the chooser; the dialog stays open.
      if (down && sc == SDL_SCANCODE_ESCAPE && run.choosing) {
        run.choosing = false;
        run.frames = std::max(run.frames, 1);
        return;
      }
      if (sc >= 0 && sc < 512) run.input.keys[sc] = down;
      SDL_Keymod mod = SDL_GetModState();
      run.input.ctrl = (mod & KMOD_CTRL) != 0;
      run.input.shift = (mod & KMOD_SHIFT) != 0;
      run.input.alt = (mod & KMOD_ALT) != 0;
      // A key needs a frame while down and one after, to count as pressed.
      DialogFrame(run);
      run.frames = std::max(run.frames, 1);
      return;
    }
    case SDL_TEXTINPUT:
      // Typed characters join the font as they come.
      ui_.Prepare(run.renderer, ev.text.text, log_);
      // Appended, since several text events can arrive before the next frame.
      run.input.text += ev.text.text;
      run.frames = std::max(run.frames, 1);
      return;
    case SDL_MOUSEMOTION:
      if (ev.motion.windowID != run.window_id) return;
      run.input.mouse_x = static_cast<float>(ev.motion.x);
      run.input.mouse_y = static_cast<float>(ev.motion.y);
      run.frames = std::max(run.frames, 1);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.windowID != run.window_id) return;
      // ImGui's button order is left 0, right 1, middle 2, unlike SDL's numbering; other buttons
      // are dropped.
      int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
      if (ev.button.button == SDL_BUTTON_MIDDLE) b = 2;
      if (b < 0) return;
      run.input.mouse_x = static_cast<float>(ev.button.x);
      run.input.mouse_y = static_cast<float>(ev.button.y);
      run.input.mouse_down[b] = ev.type == SDL_MOUSEBUTTONDOWN;
      // Drawn at once so that a press and its release polled in one go each get a frame; otherwise
      // the release would overwrite the press unseen.
      DialogFrame(run);
      run.frames = std::max(run.frames, 1);
      return;
    }
    case SDL_MOUSEWHEEL:
      if (ev.wheel.windowID != run.window_id) return;
      run.input.wheel += static_cast<float>(ev.wheel.y);
      run.frames = std::max(run.frames, 1);
      return;
    case SDL_WINDOWEVENT: {
      Uint32 id = ev.window.windowID;
      if (id == run.window_id) run.frames = std::max(run.frames, 1);
      if (run.own_window && id == run.window_id) {
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) run.answer = kIdCancel;
        return;
      }
      if (window_ && id == window_id_) {
        // The game window cannot be closed past an open dialog.
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          // Maximising is undone, and the game does not hear of it while the dialog is up.
          SDL_RestoreWindow(window_);
          return;
        }
        // Resizes, exposes and focus changes still reach the engine.
        Translate(ev);
      }
      return;
    }
    default:
      return;
  }
}

// Draws the controls in spec order and writes each change straight into its control, then calls
// on_change with that control's index.
void SdlHost::DialogControls(DialogRun& run) {
  DialogSpec& spec = *run.spec;
  for (size_t i = 0; i < spec.controls.size(); ++i) {
    DialogControl& c = spec.controls[i];
    if (c.same_line && i > 0) ImGui::SameLine();
    // Controls of one kind share a name such as "##edit"; the index keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    bool changed = false;
    switch (c.kind) {
      case DialogControlKind::kText:
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kDialogWidth);
        ImGui::TextUnformatted(run.labels[i].c_str());
        ImGui::PopTextWrapPos();
        break;
      case DialogControlKind::kEdit: {
        std::vector<char>& buf = run.edits[i];
        // Once only, for the first edit field drawn; repeated each frame it would keep pulling the
        // focus back. It applies to the next item, so it comes before InputText.
        if (run.focus_edit) {
          ImGui::SetKeyboardFocusHere();
          run.focus_edit = false;
        }
        // The field gives up the button's width: a 40 wide caption takes 64 and leaves 396 of 460.
        float browse_w = c.browse ? ImGui::CalcTextSize(run.browse.c_str()).x + 24.0f : 0.0f;
        ImGui::SetNextItemWidth(kDialogWidth - browse_w);
        if (ImGui::InputText("##edit", buf.data(), buf.size())) {
          // Held to the byte limit in the game's code page.
          std::string cp932 = Utf8ToCp932(buf.data());
          // The buffer alone does not keep the limit: with max_bytes 10 it accepts 30 ASCII
          // characters.
          size_t fit = Cp932FitBytes(cp932, c.max_bytes);
          if (fit < cp932.size()) {
            cp932.resize(fit);
            std::string back = Cp932ToUtf8(cp932);
            // Cleared first so no tail of the longer text remains; the copy stops one short to
            // keep the final zero.
            std::fill(buf.begin(), buf.end(), 0);
            std::memcpy(buf.data(), back.data(), std::min(back.size(), buf.size() - 1));
          }
          c.text = cp932;
          changed = true;
        }
        if (c.browse) {
          ImGui::SameLine();
          if (ImGui::Button(run.browse.c_str()) && spec.list_folders) {
            run.choosing = true;
            run.choose_for = i;
            run.folder = c.text;
            // A folder that is not there starts the chooser at the drives.
            run.folders = spec.list_folders(run.folder);
            if (run.folders.empty() && !run.folder.empty() && spec.list_folders(std::string()).empty())
              run.folder.clear();
            run.chosen = -1;
          }
        }
        break;
      }
      case DialogControlKind::kCombo: {
        if (!run.labels[i].empty()) {
          ImGui::TextUnformatted(run.labels[i].c_str());
          ImGui::SameLine();
        }
        const std::vector<std::string>& items = run.items[i];
        // A value outside the list shows an empty preview instead of indexing past the items.
        const char* preview = c.value >= 0 && c.value < static_cast<int>(items.size()) ? items[c.value].c_str() : "";
        ImGui::SetNextItemWidth(220.0f);
        if (ImGui::BeginCombo("##combo", preview)) {
          for (size_t k = 0; k < items.size(); ++k) {
            bool selected = static_cast<int>(k) == c.value;
            // Picking the current item again is no change, so on_change is not called.
            if (ImGui::Selectable(items[k].c_str(), selected) && !selected) {
              c.value = static_cast<int>(k);
              changed = true;
            }
          }
          ImGui::EndCombo();
        }
        break;
      }
      case DialogControlKind::kSlider:
        if (!run.labels[i].empty()) {
          ImGui::TextUnformatted(run.labels[i].c_str());
          ImGui::SameLine();
        }
        ImGui::SetNextItemWidth(200.0f);
        changed = ImGui::SliderInt("##slider", &c.value, c.min, c.max);
        break;
      case DialogControlKind::kCheck: {
        bool on = c.value != 0;
        if (ImGui::Checkbox(run.labels[i].c_str(), &on)) {
          c.value = on ? 1 : 0;
          changed = true;
        }
        break;
      }
    }
    ImGui::PopID();
    if (changed && spec.on_change) {
      spec.on_change(spec, i);
      // The dialog may have held the text to less.
      if (c.kind == DialogControlKind::kEdit) {
        std::vector<char> fresh = EditBuffer(c.text, c.max_bytes);
        if (std::strcmp(fresh.data(), run.edits[i].data()) != 0) run.edits[i] = std::move(fresh);
      }
    }
  }
}

// Draws the chooser for one frame. A click marks a folder, a double click enters it, and OK takes
// the current folder plus the marked one.
void SdlHost::FolderChooser(DialogRun& run) {
  DialogSpec& spec = *run.spec;
  ImGui::OpenPopup("##chooser");
  ImGui::SetNextWindowSize(ImVec2(kDialogWidth, 300.0f), ImGuiCond_Always);
  std::string title = Cp932ToUtf8(spec.browse_title) + "###chooser";
  if (!ImGui::BeginPopupModal("##chooser", nullptr, ImGuiWindowFlags_NoResize)) return;
  ImGui::TextUnformatted(title.substr(0, title.find("###")).c_str());
  ImGui::TextUnformatted(Cp932ToUtf8(run.folder.empty() ? std::string("-") : run.folder).c_str());
  ImGui::BeginChild("##folders", ImVec2(0, 190.0f), true);
  std::string open;  // a folder to go into
  if (!run.folder.empty() && ImGui::Selectable(run.up.c_str(), false, ImGuiSelectableFlags_AllowDoubleClick) &&
      ImGui::IsMouseDoubleClicked(0)) {
    // Up one level; from a drive's root, to the drives.
    std::string f = run.folder;
    // "C:\GAME\SAVE\" loses its last backslash and is cut after the one before, giving "C:\GAME\".
    // "C:\" becomes "C:", which has no backslash left, so the result is empty: the drives.
    if (!f.empty() && f.back() == '\\') f.pop_back();
    size_t cut = f.find_last_of('\\');
    open = cut == std::string::npos ? std::string() : f.substr(0, cut + 1);
    run.folder = open;
    run.folders = spec.list_folders(run.folder);
    run.chosen = -1;
    // Emptied so that the step into a folder below does not append to the new path.
    open.clear();
  }
  for (size_t k = 0; k < run.folders.size(); ++k) {
    std::string label = Cp932ToUtf8(run.folders[k]);
    if (ImGui::Selectable(label.c_str(), run.chosen == static_cast<int>(k), ImGuiSelectableFlags_AllowDoubleClick)) {
      run.chosen = static_cast<int>(k);
      if (ImGui::IsMouseDoubleClicked(0)) open = run.folders[k];
    }
  }
  ImGui::EndChild();
  // Done after the list loop, because it replaces the vector that loop walks.
  if (!open.empty()) {
    run.folder += open + "\\";
    run.folders = spec.list_folders(run.folder);
    run.chosen = -1;
  }
  bool take = ImGui::Button(run.ok.c_str(), ImVec2(104, 0));
  ImGui::SameLine();
  bool back = ImGui::Button(run.cancel.c_str(), ImVec2(104, 0));
  // At the drives with nothing marked there is no path to take, so OK does nothing.
  if (take && (!run.folder.empty() || run.chosen >= 0)) {
    std::string path = run.folder;
    if (run.chosen >= 0 && run.chosen < static_cast<int>(run.folders.size())) path += run.folders[run.chosen] + "\\";
    DialogControl& c = spec.controls[run.choose_for];
    c.text = path.substr(0, Cp932FitBytes(path, c.max_bytes));
    // The field shows its buffer, not c.text, so both have to be set.
    run.edits[run.choose_for] = EditBuffer(c.text, c.max_bytes);
    if (spec.on_change) spec.on_change(spec, run.choose_for);
    back = true;
  }
  if (back) {
    // Both are needed: with choosing still set, the next frame would open the popup again.
    run.choosing = false;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// Draws and presents one frame, and may set the answer. ImGui's layout is built first; the
// background is then painted and the layout rendered over it.
void SdlHost::DialogFrame(DialogRun& run) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(run.window, &ww, &wh);
  SDL_GetRendererOutputSize(run.renderer, &ow, &oh);
  // A window without area has nothing to draw, and its size is a divisor in the scale below.
  if (ww <= 0 || wh <= 0) return;
  if (!ui_.Prepare(run.renderer, std::string(), log_)) return;
  ui_.NewFrame(ww, wh, SDL_GetTicks64(), run.input);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
  if (run.own_window) {
    flags |= ImGuiWindowFlags_NoTitleBar;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
  } else {
    // The pivot of one half centres the window whatever size it has grown to.
    ImGui::SetNextWindowPos(ImVec2(ww * 0.5f, wh * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  // ImGui takes the id from the part after ###, so the caption does not affect it.
  std::string title = run.caption + "###qelbo-dialog";
  if (ImGui::Begin(title.c_str(), nullptr, flags)) {
    DialogControls(run);
    ImGui::Spacing();
    // Centres the buttons: with 460 available and a spacing of 8, two take 216 and start 122 in.
    float row = run.spec->has_cancel ? 2 * 104.0f + ImGui::GetStyle().ItemSpacing.x : 104.0f;
    float avail = ImGui::GetContentRegionAvail().x;
    if (avail > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - row) / 2);
    // Rebuilt each frame, so it holds the latest button rectangles, OK first.
    box_buttons_.clear();
    auto button = [&](const std::string& label, int result) {
      if (ImGui::Button(label.c_str(), ImVec2(104, 0))) run.answer = result;
      ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
      box_buttons_.push_back(SDL_Rect{static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x - lo.x),
                                      static_cast<int>(hi.y - lo.y)});
    };
    button(run.ok, kIdOk);
    if (run.spec->has_cancel) {
      ImGui::SameLine();
      button(run.cancel, kIdCancel);
    }
    if (run.choosing) FolderChooser(run);
  }
  // ImGui wants End even when Begin returned false.
  ImGui::End();
  if (run.renderer == renderer_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    DrawPicture();
    // The picture has just been drawn; left set, the flag would keep the dialog loop redrawing
    // without a wait.
    frame_dirty_ = false;
  } else {
    // No game picture here, so the area around the dialog gets ImGui's own window colour.
    ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    SDL_SetRenderDrawColor(run.renderer, static_cast<Uint8>(bg.x * 255), static_cast<Uint8>(bg.y * 255),
                           static_cast<Uint8>(bg.z * 255), 255);
    SDL_RenderClear(run.renderer);
  }
  // The layout is in window units and the renderer in pixels: 560 units on 1120 pixels give a
  // scale of 2.
  ui_.Render(run.renderer, static_cast<float>(ow) / ww, static_cast<float>(oh) / wh);
  SDL_RenderPresent(run.renderer);
}
