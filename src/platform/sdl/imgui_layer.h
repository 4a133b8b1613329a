// The ImGui context of one host: a CJK font whose atlas grows with the texts
// it has to show, the atlas texture for the renderer in use, and the input
// fed from SDL events.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

struct Logger;

struct UiInput {
  float mouse_x = -1.0f, mouse_y = -1.0f;
  bool mouse_down[3] = {};
  float wheel = 0.0f;  // notches since the last frame
  // Dialogs with controls: keys by SDL scancode, typed text (UTF-8) since
  // the last frame, and the modifiers.
  bool keys[512] = {};
  std::string text;
  bool ctrl = false, shift = false, alt = false;
};

class ImGuiLayer {
 public:
  ImGuiLayer() = default;
  ~ImGuiLayer() { Shutdown(); }
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Makes the context current (creating it on first use), adds the glyphs of
  // `utf8` to the font and gives `renderer` the atlas texture. False when no
  // texture can be made; then nothing can be drawn.
  bool Prepare(SDL_Renderer* renderer, const std::string& utf8, Logger* log);
  // Glyphs a later text will need before it is known (typed input, say
  // ImFontAtlas::GetGlyphRangesChineseFull()); built with the next Prepare.
  void AddGlyphRanges(const ImWchar* ranges) {
    glyphs_.AddRanges(ranges);
    atlas_stale_ = true;
  }
  // Starts a frame of a window of w x h points.
  void NewFrame(int w, int h, uint64_t now_ms, UiInput& input);
  // Ends the frame and draws it; scale maps points to renderer pixels.
  void Render(SDL_Renderer* renderer, float scale_x, float scale_y);
  // The renderer the texture belongs to is going away.
  void ReleaseTexture(SDL_Renderer* renderer);
  void Shutdown();

  const char* font_path() const { return font_path_; }

 private:
  bool RebuildAtlas(Logger* log);

  ImGuiContext* context_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Renderer* texture_owner_ = nullptr;
  bool atlas_stale_ = true;
  bool font_tried_ = false;
  const char* font_path_ = nullptr;  // null: ImGui's own font
  std::vector<unsigned char> font_file_;
  ImFontGlyphRangesBuilder glyphs_;  // every character asked for so far
  ImVector<ImWchar> ranges_;         // must outlive the atlas build
  uint64_t last_frame_ms_ = 0;
};

// Draws ImGui's triangle lists with SDL_RenderGeometryRaw, clip rectangles
// through SDL's clip rect. Textures are SDL_Texture pointers.
void RenderDrawData(SDL_Renderer* renderer, const ImDrawData* data, float scale_x, float scale_y);
