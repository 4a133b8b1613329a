// Loading picture files into display windows: the loader of 24-bit windows
// (BMP and PT1 here, JPEG and the plug-ins through their own entry points)
// and the loads of 8-bit windows (8-bit BMP, Grph256, Grph16) with their
// palettes. Failures are reported here; the commands turn them into the
// fatal stop.
#pragma once

#include <cstdint>
#include <span>

struct Engine;

// Picks the reader by the name's extension and the file's first bytes and
// draws into window `win` at the load state's position. True when drawn or
// handled (a rejected PT1 version is handled), false after a failure that
// stops the program.
[[nodiscard]] bool LoadPicture(Engine& e, const char* name, int win, int32_t key, int32_t placement,
                               int32_t channel_mode);

// Draws an uncompressed 1-, 4-, 8- or 24-bit bitmap (information header with
// its colour table, and the rows) into a 24-bit window at (x, y); width and
// height receive the bitmap's full size. False after its message.
[[nodiscard]] bool DrawDibToSurface(Engine& e, const char* name, std::span<const uint8_t> info,
                                    std::span<const uint8_t> bits, int win, int32_t key, int32_t x, int32_t y,
                                    int32_t* width, int32_t* height);

// The rectangle to the screen when the window is a real window.
void PaintRect(Engine& e, int win, int32_t x, int32_t y, int32_t w, int32_t h);

// The other sources of loadgrph; each draws through DrawDibToSurface and
// reports its own failures.
[[nodiscard]] bool LoadJpeg(Engine& e, const char* name, int win, int32_t key, int32_t x, int32_t y, int32_t* width,
                            int32_t* height);
[[nodiscard]] bool LoadViaPlugin(Engine& e, const char* name, int win, int32_t key, int32_t placement, int32_t x,
                                 int32_t y, int32_t* width, int32_t* height);

enum class Picture8Kind { kGrph256, kGrph16 };

// Where a loaded palette goes (the palette-mode operand).
constexpr int32_t kPaletteToVars = 0;
constexpr int32_t kPaletteNowhere = -2;
constexpr int32_t kPaletteStoreOnly = -3;
constexpr int32_t kPaletteToVarsFromBase = -4;

struct Picture8Load {
  Picture8Kind kind = Picture8Kind::kGrph256;
  int win = 0;
  int32_t key = -1, placement = 0, x = 0, y = 0;
  int32_t palette_mode = 0;
  int32_t palette_var = 0;
  uint8_t offset = 0;
};

// The work of load_grph256, load_grph256_offset and load_grph16 on an
// expanded name. False after a failure that stops the program (or a script
// fault of the palette variables).
[[nodiscard]] bool LoadPicture8(Engine& e, const char* name, const Picture8Load& a);
