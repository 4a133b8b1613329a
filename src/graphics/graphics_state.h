// State of the graphics subsystem: the window table and its surfaces, the
// screen layers the compositor shows, zoom, palettes and the blit family.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/anime_state.h"
#include "graphics/display_mode.h"
#include "graphics/effects_state.h"
#include "graphics/icon_state.h"
#include "graphics/rect.h"
#include "graphics/sprite_state.h"
#include "graphics/status_panel_state.h"
#include "platform/files/cp932_names.h"
#include "platform/host.h"

struct Engine;

constexpr int kWindowCount = 261;
constexpr int kMainWindow = 0;
constexpr int kSelectWindowFirst = 256;  // 256, 257, 258
constexpr int kPaletteWindow = 259;
constexpr int kScratchWindow = 260;
constexpr int32_t kMaxSurfaceSide = 16384;

// Every display window is a popup (the style bit create_window adds).
constexpr uint32_t kWsPopup = 0x80000000u;

// The pixels of one window. Rows are top-down, `stride` bytes apart, padded
// to a multiple of 8 pixels; 24-bit pixels are blue, green, red. Every pixel
// operation clips against these sizes, never against the record's fields.
struct Surface {
  std::unique_ptr<uint8_t[]> pixels;
  size_t size = 0;  // bytes: stride x height
  int32_t width = 0, height = 0;
  int32_t padded_width = 0;
  int32_t stride = 0;
  int32_t depth = 8;
  uint32_t colours[256] = {};  // colour table of an 8-bit surface, 0x00RRGGBB
  uint32_t id = 0;             // what the record's `bitmap` field reads back
};

// The record fields, in the order the window monitor and the field commands
// know them. hwnd, bitmap and bits are opaque ids (0 = none).
struct SubWinFields {
  int32_t frame_width = 0, frame_height = 0;
  int32_t width = 0, height = 0;
  int32_t padded_width = 0, padded_height = 0;
  int32_t stride = 0;
  int32_t rows = 0;
  int32_t zoomed_frame_width = 0, zoomed_frame_height = 0;
  int32_t zoomed_width = 0, zoomed_height = 0;
  uint32_t type = 0;  // 1 real window, 0 memory surface
  uint32_t color = 0;
  int32_t cursor_x = 0, cursor_y = 0;
  int32_t area_x = 0, area_y = 0;
  int32_t area_width = 0, area_height = 0;
  int32_t tab_pitch = 0;
  int32_t line_start = 0;
  int32_t wrap_margin = 0;
  int32_t back_mode = 0, back_color = 0, back_window = 0, back_x = 0, back_y = 0, back_key = 0;
  int32_t palette_active = 0;
  int32_t movable = 0;
  int32_t drag_left = 0, drag_top = 0, drag_right = 0, drag_bottom = 0;
  uint32_t zorder = 0;
  int32_t locate_x = 0, locate_y = 0;
  uint32_t ex_style = 0, style = 0;
  uint32_t hwnd = 0;
  uint32_t bitmap = 0;
  uint32_t bits = 0;
  uint16_t indent_char = 0;
  // Field by field: the tail padding after indent_char holds anything.
  bool operator==(const SubWinFields&) const = default;
};

// What the screen shows of a real window: the pixels its refreshes last
// copied there (24-bit BGR, w x h), and where its client area lies relative
// to the main window's client origin.
struct Layer {
  uint32_t id = 0;  // 0: no window
  bool visible = false;
  int32_t x = 0, y = 0;
  int32_t w = 0, h = 0;
  std::vector<uint8_t> front;
};

struct SubWin : SubWinFields {
  std::unique_ptr<Surface> surface;
  Layer layer;
};

struct ZoomAxis {
  int32_t percent = 100;
  int32_t mode = 0;    // 0: 100 %, 1: whole multiple, 2: any other
  int32_t factor = 1;  // mode 1
  int32_t cycle = 1;   // smallest n >= 1 with n * percent a multiple of 100
};

// Dirty rectangles of the composed canvas.
constexpr int kMaxDirtyRects = 16;
struct DirtyRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// A playing video's picture over the layer of one window (0: the main
// window), at (x, y) of that layer and clipped to it; or over the whole
// canvas, centred on black.
struct VideoOverlay {
  bool shown = false;
  bool full_screen = false;
  int32_t window = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
  std::vector<uint8_t> bgr;  // w x h, 24-bit BGR, top-down
};

struct Compositor {
  std::vector<uint8_t> canvas;  // 24-bit BGR, window 0's size
  int32_t w = 0, h = 0;
  DirtyRect dirty[kMaxDirtyRects];
  int32_t dirty_count = 0;
  uint64_t composed_pixels = 0;  // pixels recomposed so far (tests, statistics)
  bool unpresented = false;      // the canvas changed since the host last got it
  VideoOverlay video;
};

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
constexpr uint8_t kPcReserved = 0x01;

struct PaletteState {
  uint32_t base[256] = {};     // BaseColours, 0x00RRGGBB
  uint32_t current[256] = {};  // CurrentColours
  uint16_t game_version = 0x300;
  PaletteEntry game[256];  // GamePalette
  uint8_t fade_flags[256] = {};
  uint32_t handle = 0;                     // the palette object; replaced by every apply
  uint64_t apply_count = 0;                // palette realisations so far
  bool apply_later = false;                // palette-applied-later flag
  int32_t window_x = 240, window_y = 400;  // palette window offset
};

// One stepped transition (cls or copy). Windows are kept by number and
// surface id, so a replaced or destroyed window ends the transition.
struct Transition {
  int32_t dst = 0, src = 0;
  uint32_t dst_id = 0, src_id = 0;
  int32_t dx = 0, dy = 0, sx = 0, sy = 0;
  int32_t w = 0, h = 0;
  int32_t effect = 0;
  uint8_t colour[3] = {};  // cls fill bytes (index in [0] for 8 bits)
  int32_t key = -1;        // copy: -1 none, else index or COLORREF
  ColourForm form = ColourForm::kIndex;
  int32_t ticks = 0;
  int32_t phase = 0;
};

constexpr int kPatternSets = 16;
struct BlitState {
  uint32_t patterns[kPatternSets][8][2] = {};  // TransitionPatterns: set, mask, w0/w1
  Transition cls, copy;
};

// The picture loads: the load state that loadgrph copies into variables
// (the readers move x and y and set the size), and the expanded names the
// file monitor shows as filename_load_grph24b, _load_grph256, _load_grph16.
struct PictureLoadState {
  int32_t x = 0, y = 0;
  int32_t width = 0, height = 0;
  char name_grph24b[kNameBuffer] = {};
  char name_grph256[kNameBuffer] = {};
  char name_grph16[kNameBuffer] = {};
};

// The expanded names of save_grph, save_sprite and load_sprite, which the
// file monitor shows as filename_save_grph, _save_sprite0/1, _load_sprite0/1.
struct GraphicsFileNames {
  char save_grph[kNameBuffer] = {};
  char save_sprite[2][kNameBuffer] = {};
  char load_sprite[2][kNameBuffer] = {};
};

struct GraphicsState {
  SubWin windows[kWindowCount];
  uint32_t next_id = 2;  // 1 is the main window
  uint32_t main_hwnd = 1;
  int32_t restack_guard = -1;
  // Real windows in use, front to back, as the last restack left them.
  int32_t stack[kWindowCount] = {};
  int32_t stack_count = 0;
  ZoomAxis zoom_x, zoom_y;
  bool full_screen = false;  // FullScreen
  DisplayModeState display;
  int32_t window_offsets[kWindowCount][2] = {};  // SaveWindowOffsets
  int32_t select_depth = 8;
  int32_t select_width = 640, select_height = 480;
  PaletteState palette;
  BlitState blit;
  PictureLoadState pictures;
  Compositor screen;
  FrameMetrics frame_metrics;   // FrameMetrics, refreshed by the engine reset
  int32_t menu_bar_height = 0;  // MenuBarHeight
  SpriteState sprites;
  AnimeState anime;
  IconState icons;  // the icon library's data block
  GraphicsFileNames files;
  EffectState effects;
  StatusPanel panel;
};
