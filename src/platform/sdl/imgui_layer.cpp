/*
 * Keeps one ImGui context, one font atlas and one atlas texture, and moves the texture to
 * whichever renderer draws next. A frame runs Prepare, NewFrame, the caller's widgets, then
 * Render; the later steps rely on Prepare having succeeded. Prepare collects the characters of
 * each text in `glyphs_` and marks the atlas stale when one is new, which makes RebuildAtlas bake
 * it again and drop the old texture. ReleaseTexture has to run before the owning renderer is
 * destroyed, or `texture_` would be left pointing at freed memory.
 */
#include "platform/sdl/imgui_layer.h"

#include <cstdio>

#include "platform/logger.h"

namespace {

// CJK fonts from the distribution, in order of preference.
constexpr const char* kFontPaths[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
};
constexpr float kFontPixels = 18.0f;
constexpr long kFontFileLimit = 64L << 20;

// Refuses empty files and those over kFontFileLimit (64 MiB). On failure `out` is left empty, so a
// half-read font is never handed to ImGui.
bool ReadFontFile(const char* path, std::vector<unsigned char>* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    if (size > 0 && size <= kFontFileLimit && std::fseek(f, 0, SEEK_SET) == 0) {
      out->resize(static_cast<size_t>(size));
      ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
  }
  std::fclose(f);
  if (!ok) out->clear();
  return ok;
}

}  // namespace

bool ImGuiLayer::Prepare(SDL_Renderer* renderer, const std::string& utf8, Logger* log) {
  if (!context_) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files into the current directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Keys as SDL scancodes: what the dialogs' edit fields and lists need.
    static const struct {
      ImGuiKey key;
      SDL_Scancode sc;
    } kKeys[] = {{ImGuiKey_Tab, SDL_SCANCODE_TAB},
                 {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
                 {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
                 {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
                 {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
                 {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
                 {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
                 {ImGuiKey_Home, SDL_SCANCODE_HOME},
                 {ImGuiKey_End, SDL_SCANCODE_END},
                 {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
                 {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
                 {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
                 {ImGuiKey_Space, SDL_SCANCODE_SPACE},
                 {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                 {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},
                 {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
                 {ImGuiKey_A, SDL_SCANCODE_A},
                 {ImGuiKey_C, SDL_SCANCODE_C},
                 {ImGuiKey_V, SDL_SCANCODE_V},
                 {ImGuiKey_X, SDL_SCANCODE_X},
                 {ImGuiKey_Y, SDL_SCANCODE_Y},
                 {ImGuiKey_Z, SDL_SCANCODE_Z}};
    // ImGui looks a key up in KeysDown through this map; NewFrame fills KeysDown by scancode, so
    // the values here must be scancodes as well.
    for (const auto& k : kKeys) io.KeyMap[k.key] = k.sc;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 4.0f;
    style.FrameRounding = 3.0f;
    glyphs_.AddRanges(io.Fonts->GetGlyphRangesJapanese());
    atlas_stale_ = true;
  }
  ImGui::SetCurrentContext(context_);
  // Characters outside the base ranges (rarer kanji, Chinese) join the atlas
  // the first time a text needs them.
  ImFontGlyphRangesBuilder wanted;
  wanted.AddText(utf8.data(), utf8.data() + utf8.size());
  for (int i = 0; i < wanted.UsedChars.Size; ++i) {
    // One bit a character, 32 to a word: U+4E00 is bit 0 of word 624. Only bits not yet in
    // `glyphs_` count as new, so showing the same text again costs no rebuild.
    ImU32 extra = wanted.UsedChars[i] & ~glyphs_.UsedChars[i];
    if (extra) {
      glyphs_.UsedChars[i] |= extra;
      atlas_stale_ = true;
    }
  }
  // A failed build leaves `atlas_stale_` set, and the next Prepare tries again. A successful one
  // has dropped the texture, so the code below makes a new one.
  if (atlas_stale_ && !RebuildAtlas(log)) return false;
  if (texture_ && texture_owner_ == renderer) return true;
  // The atlas is current but its texture belongs to another renderer, and SDL textures cannot be
  // shared between renderers. The old renderer must still exist at this point.
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_owner_ = nullptr;
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* rgba = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&rgba, &w, &h);
  if (!rgba || w <= 0 || h <= 0) return false;
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!texture_) {
    if (log) LogWrite(*log, LogLevel::kError, "box: no font texture: %s", SDL_GetError());
    return false;
  }
  SDL_UpdateTexture(texture_, nullptr, rgba, w * 4);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
  texture_owner_ = renderer;
  // Draw commands carry this id, and RenderDrawData casts it back to an SDL_Texture.
  io.Fonts->SetTexID(static_cast<ImTextureID>(texture_));
  return true;
}

bool ImGuiLayer::RebuildAtlas(Logger* log) {
  ImGuiIO& io = ImGui::GetIO();
  // The disk is searched once in the life of the layer; if no font could be read, later rebuilds
  // go straight to ImGui's default font.
  if (!font_tried_) {
    font_tried_ = true;
    for (const char* path : kFontPaths) {
      if (ReadFontFile(path, &font_file_)) {
        font_path_ = path;
        break;
      }
    }
    if (!font_path_ && log) LogWrite(*log, LogLevel::kWarn, "box: no CJK font found; Japanese text will not show");
  }
  io.Fonts->Clear();
  // BuildRanges appends and closes its list with a 0. Without the clear, the old 0 would end the
  // list before the new ranges.
  ranges_.clear();
  glyphs_.BuildRanges(&ranges_);
  ImFont* font = nullptr;
  if (font_path_) {
    ImFontConfig cfg;
    cfg.FontDataOwnedByAtlas = false;  // the file stays with us across rebuilds
    // No horizontal oversampling: with thousands of kanji, it would multiply the size of the
    // atlas.
    cfg.OversampleH = 1;
    cfg.PixelSnapH = true;
    font = io.Fonts->AddFontFromMemoryTTF(font_file_.data(), static_cast<int>(font_file_.size()), kFontPixels, &cfg,
                                          ranges_.Data);
  }
  if (!font) font = io.Fonts->AddFontDefault();
  if (!font || !io.Fonts->Build()) {
    if (log) LogWrite(*log, LogLevel::kError, "box: the font atlas could not be built");
    return false;
  }
  // The old texture shows the old atlas.
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_owner_ = nullptr;
  atlas_stale_ = false;
  return true;
}

void ImGuiLayer::NewFrame(int w, int h, uint64_t now_ms, UiInput& input) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w > 0 ? w : 1), static_cast<float>(h > 0 ? h : 1));
  uint64_t dt = now_ms > last_frame_ms_ ? now_ms - last_frame_ms_ : 1;
  // The first frame and any gap over a second count as 16 ms, so a long pause does not make
  // ImGui's timing leap. A clock that has not moved gives 1 ms, as ImGui needs a step above zero.
  if (last_frame_ms_ == 0 || dt > 1000) dt = 16;
  last_frame_ms_ = now_ms;
  io.DeltaTime = static_cast<float>(dt) / 1000.0f;
  io.MousePos = ImVec2(input.mouse_x, input.mouse_y);
  for (int i = 0; i < 3; ++i) io.MouseDown[i] = input.mouse_down[i];
  io.MouseWheel = input.wheel;
  // Wheel and text are amounts since the last frame and are used up here; buttons, keys and
  // modifiers are states and stay until the caller changes them.
  input.wheel = 0.0f;
  for (int i = 0; i < 512; ++i) io.KeysDown[i] = input.keys[i];
  io.KeyCtrl = input.ctrl;
  io.KeyShift = input.shift;
  io.KeyAlt = input.alt;
  if (!input.text.empty()) io.AddInputCharactersUTF8(input.text.c_str());
  input.text.clear();
  ImGui::NewFrame();
}

void ImGuiLayer::Render(SDL_Renderer* renderer, float scale_x, float scale_y) {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  RenderDrawData(renderer, ImGui::GetDrawData(), scale_x, scale_y);
}

// Does nothing for a renderer that does not own the texture. The atlas itself stays, so the next
// Prepare only uploads it again.
void ImGuiLayer::ReleaseTexture(SDL_Renderer* renderer) {
  if (!texture_ || texture_owner_ != renderer) return;
  // Called before the renderer goes, which would take the texture with it.
  SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_owner_ = nullptr;
}

// May be called twice. The font file and `glyphs_` survive, and a later Prepare creates a new
// context and bakes the atlas again from them.
void ImGuiLayer::Shutdown() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  texture_owner_ = nullptr;
  if (context_) ImGui::DestroyContext(context_);
  context_ = nullptr;
}
