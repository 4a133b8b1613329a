// The game palette: base colours set by scripts, the level (fade) towards a
// low or a high colour, and its realisation on every 8-bit surface.
#pragma once

#include <cstdint>

struct Engine;

// Variables of the level state.
constexpr int kVarPaletteLevel = 1000;
constexpr int kVarPaletteLow = 1001;
constexpr int kVarPaletteHigh = 1002;
constexpr int kVarPaletteTarget = 1003;
constexpr int kVarPaletteStep = 1004;

// The 20 static colours of the system palette (entries 0-9 and 246-255).
extern const uint32_t kSystemColours[20];

// Start-up tables: system colours at both ends, black reserved entries that
// follow the level in between.
void InitPalette(Engine& e);
void ApplyPalette(Engine& e);
void ApplyPaletteLevel(Engine& e);
// Stores base colour `index` (0x00RRGGBB); indexes outside 0-255 are ignored.
void SetPaletteEntry(Engine& e, int64_t index, uint32_t value);
// One tick of the automatic fade. Always true (a step of the engine tick).
bool PaletteFadeStep(Engine& e);
bool PaletteFadeDone(Engine& e);
// The palette-applied-later flag: set after a resize or a display change,
// honoured by the next engine step.
void SetPaletteApplyLater(Engine& e);
void ApplyPaletteIfPending(Engine& e);
// The level mix of one channel value v towards fade byte ck with strength d.
uint8_t LevelMix(uint8_t v, uint8_t ck, int32_t d);
// The palette window (debug key Shift+P): created or destroyed. False after
// the fatal stop.
[[nodiscard]] bool TogglePaletteWindow(Engine& e);
// The window shows its surface again with the present palette (the
// invalidation after a realisation).
void RealizeForWindow(Engine& e, int n);
// WM_QUERYNEWPALETTE of window `receiving`; `focus` is the table window with
// the keyboard focus, or -1. Returns the message's answer (0 or 1).
int QueryNewPalette(Engine& e, int focus, int receiving);
// COLORREF (0x00BBGGRR) <-> base colour (0x00RRGGBB).
inline uint32_t SwapRedBlue(uint32_t c) { return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff); }
