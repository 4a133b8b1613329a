/*
 * Replays ImGui's draw lists through SDL, one SDL_RenderGeometryRaw call for each drawable
 * command. Coordinates stay in points; the renderer's scale turns them and the clip rectangles
 * into pixels. Clip and scale end at none and 1, whatever the caller had set before.
 */
#include <cmath>

#include "platform/sdl/imgui_layer.h"

void RenderDrawData(SDL_Renderer* renderer, const ImDrawData* data, float scale_x, float scale_y) {
  if (!renderer || !data || data->CmdListsCount <= 0) return;
  SDL_RenderSetScale(renderer, scale_x, scale_y);
  const ImVec2 origin = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function that can be called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      float x1 = cmd.ClipRect.x - origin.x, y1 = cmd.ClipRect.y - origin.y;
      float x2 = cmd.ClipRect.z - origin.x, y2 = cmd.ClipRect.w - origin.y;
      if (x2 <= x1 || y2 <= y1 || cmd.ElemCount == 0) continue;
      // Offsets beyond the buffers skip the command, so SDL never reads past the vertices or
      // indices.
      if (cmd.VtxOffset >= static_cast<unsigned>(list->VtxBuffer.Size)) continue;
      if (cmd.IdxOffset + cmd.ElemCount > static_cast<unsigned>(list->IdxBuffer.Size)) continue;
      SDL_Rect clip{static_cast<int>(std::floor(x1)), static_cast<int>(std::floor(y1)),
                    static_cast<int>(std::ceil(x2 - x1)), static_cast<int>(std::ceil(y2 - y1))};
      SDL_RenderSetClipRect(renderer, &clip);
      // Indices count from VtxOffset, so the base pointer and the vertex count both start there.
      // Position, colour and texture coordinates are interleaved, hence the same stride three
      // times.
      const ImDrawVert* v = vertices + cmd.VtxOffset;
      // ImGui packs colours as R, G, B, A bytes: the layout of SDL_Color.
      SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x,
                            static_cast<int>(sizeof(ImDrawVert)), reinterpret_cast<const SDL_Color*>(&v->col),
                            static_cast<int>(sizeof(ImDrawVert)), &v->uv.x, static_cast<int>(sizeof(ImDrawVert)),
                            list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), indices + cmd.IdxOffset,
                            static_cast<int>(cmd.ElemCount), static_cast<int>(sizeof(ImDrawIdx)));
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_RenderSetScale(renderer, 1.0f, 1.0f);
}
